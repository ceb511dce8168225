#pragma once
// The pieces the terminal operation forms share: the terminal list, the block handed to the
// device-controller program, the direct link to a ZK or QN terminal, and the filtered
// read-only grids.

#include "PunchStore.h"
#include "RunController.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QObject;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace velmor {

class TCZKEM;
class TONDRASIL;

// Adds one entry per terminal of the register to the list, in register order.
void addTerminalEntries(QComboBox *list, const QList<TerminalRow> &terminals);
// The terminal whose number starts the list entry `entry`.
std::optional<TerminalRow> terminalOfEntry(const QList<TerminalRow> &terminals, const QString &entry);

// The controller block of terminal `t` under the program's titles; `name` is line 10.
ControllerBlock controllerBlockFor(const TerminalRow &t, const QString &name);

enum class LinkOpening { Open, Failed, NotTft, Lost };
// Opens the direct link to `t`: a QN terminal (zfcom "QN") through `qn`, any other through
// `zk`. A link that failed is dropped; with `requireTft` a ZK terminal that is not a TFT
// model answers NotTft and stays connected for the caller to close, and one that went away
// while it was asked answers Lost (the link dropped): the connection failed on its way.
LinkOpening openTerminalLink(const TerminalRow &t, std::unique_ptr<TCZKEM> &zk, std::unique_ptr<TONDRASIL> &qn,
                             bool requireTft);
// True when a terminal is connected and no operation runs; else tells the operator which
// is missing.
bool readyForTerminalWork(bool connected, bool busy);
// Disconnects whatever link is open (cancelling a ZK operation first when `cancelZk`) and
// drops both.
void closeTerminalLinks(std::unique_ptr<TCZKEM> &zk, std::unique_ptr<TONDRASIL> &qn, bool cancelZk);

// A case-blind filter over every column of `source`.
QSortFilterProxyModel *filterProxy(QObject *parent, QStandardItemModel *source);
// A read-only grid of whole rows over `model`, its last column stretched.
QTableView *rowGrid(QWidget *parent, QAbstractItemModel *model);
// Appends a row of texts.
void appendTextRow(QStandardItemModel *model, const QStringList &values);
// The check box shows the filter text; unchecking it clears the text and so the filter.
void bindFilterToggle(QCheckBox *toggle, QLineEdit *text, QSortFilterProxyModel *proxy);

} // namespace velmor
