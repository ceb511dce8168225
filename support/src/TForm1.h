#pragma once
// The window of the support tool: the operator accounts, the older and the current
// connection settings, "Button1" (load them) and "Conecion" (the connection form).

#include <QMainWindow>

class QPlainTextEdit;
class QStandardItemModel;
class QTableView;

namespace velmor::support {

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    // "Button1": fills the boxes and the grid (emptied first) and writes the logo text.
    void Cargardatos();
    // "Conecion": the connection form.
    void ediconexion();

    QStandardItemModel *operators() const { return m_operators; }
    QPlainTextEdit *olderBox() const { return m_older; }
    QPlainTextEdit *currentBox() const { return m_current; }

private:
    QStandardItemModel *m_operators = nullptr;
    QTableView *m_grid = nullptr;
    QPlainTextEdit *m_older = nullptr;
    QPlainTextEdit *m_current = nullptr;
};

} // namespace velmor::support
