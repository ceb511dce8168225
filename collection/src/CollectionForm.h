#pragma once
// What the collection's forms share: a toolbar, the grid "Datos de Importacion" over a
// model, and the group "Estado del Proceso" (label, progress bar, memo), which is also
// the progress of the work the form runs.

#include "RawPunch.h"

#include "db/TModulo.h"
#include "ui/Progress.h"
#include "ui/TextTableModel.h"

#include <QDialog>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QTableView;
class QToolBar;
class QVBoxLayout;

namespace velmor {

class CollectionForm : public QDialog, public Progress {
    Q_OBJECT
public:
    CollectionForm(QWidget *owner, const QString &lastColumn, const QString &waiting, const QString &status);
    ~CollectionForm() override;

    TextTableModel *grid() const { return m_grid; }
    QLabel *stateLabel() const { return m_state; }
    QProgressBar *bar() const { return m_bar; }
    QPlainTextEdit *memo() const { return m_memo; }
    QToolBar *toolBar() const { return m_toolBar; }
    QStatusBar *statusBar() const { return m_statusBar; }

    // Progress.
    void begin(const QString &text, int total) override;
    void advance(int done) override;
    void setText(const QString &text) override;
    void end() override;

protected:
    void addRow(const RawPunch &punch);
    // The help item: `toolText` on the toolbar (and "Ayuda" in `menu`) when the help topic
    // exists, or `always`; it shows the topic under `caption`.
    void offerHelp(const QString &toolText, const QString &topic, const QString &caption, QMenu *menu = nullptr,
                   bool always = false);
    void clearGrid();
    // The grid of punches takes the room of a form as high as the screen allows; the memo
    // shows `memoLines` lines at a time (it scrolls).
    void giveTheGridTheRoom(int memoLines);
    QVBoxLayout *body() const { return m_body; }
    void closeEvent(QCloseEvent *event) override;
    TModulo m_modulo;

private:
    QToolBar *m_toolBar = nullptr;
    QVBoxLayout *m_body = nullptr;
    TextTableModel *m_grid = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_state = nullptr;
    QProgressBar *m_bar = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QStatusBar *m_statusBar = nullptr;
};

} // namespace velmor
