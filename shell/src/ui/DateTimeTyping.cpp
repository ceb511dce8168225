#include "DateTimeTyping.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>

namespace velmor {

namespace {
constexpr const char *kFreshEntry = "velmorFreshEntry";

QDateTimeEdit *editorOf(QObject *watched)
{
    if (auto *edit = qobject_cast<QDateTimeEdit *>(watched))
        return edit;
    return watched ? qobject_cast<QDateTimeEdit *>(watched->parent()) : nullptr;
}

bool movesInside(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}
} // namespace

void DateTimeTyping::install()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new DateTimeTyping(qApp));
}

bool DateTimeTyping::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::KeyPress)
        return false;
    QDateTimeEdit *edit = editorOf(watched);
    if (!edit || edit->sectionCount() == 0)
        return false;
    if (type == QEvent::FocusIn) {
        edit->setProperty(kFreshEntry, true);
        return false;
    }
    // An editor nobody has typed into yet is as fresh as one that just took the focus.
    const QVariant fresh = edit->property(kFreshEntry);
    if (fresh.isValid() && !fresh.toBool())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (movesInside(key->key())) {
        edit->setProperty(kFreshEntry, false);
        return false;
    }
    if (key->text().size() == 1 && key->text().at(0).isDigit()) {
        edit->setProperty(kFreshEntry, false);
        edit->setCurrentSectionIndex(0);
        edit->setSelectedSection(edit->sectionAt(0));
    }
    return false;
}

} // namespace velmor
