#pragma once
// Watches the forms of one name (their object name or their class) that become visible
// anywhere in the program. A form
// that shows is closed again as soon as its modal loop runs, so an opener that shows a form
// returns and the test can tell; a form that ended while it was built is never seen here.

#include "mainwindow/FormOpeners.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace velmor::test {

class ShownForms : public QObject {
public:
    explicit ShownForms(QString name) : m_name(std::move(name)) { qApp->installEventFilter(this); }
    ~ShownForms() override { qApp->removeEventFilter(this); }

    // How many times a form of that name became visible.
    int shown() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && named(*watched)) {
            ++m_shown;
            QTimer::singleShot(0, this, [form = QPointer<QDialog>(qobject_cast<QDialog *>(watched))] {
                if (!form)
                    return;
                // A form that hid itself while it was shown still runs its modal loop:
                // show it again, so the end below also ends that loop.
                form->show();
                form->reject();
            });
        }
        return false;
    }

private:
    bool named(const QObject &o) const
    {
        return o.objectName() == m_name
               || QString::fromLatin1(o.metaObject()->className()).section(QStringLiteral("::"), -1) == m_name;
    }

    QString m_name;
    int m_shown = 0;
};

// Opens `formClass` through its registered opener (a test failure when none is registered)
// and returns how many times the form became visible.
inline int timesShownByOpener(const QString &formClass, const QString &caption = QStringLiteral("Velmor"))
{
    ShownForms shown(formClass);
    if (!formOpeners().open(formClass, nullptr, caption))
        ADD_FAILURE() << "no opener for " << formClass.toStdString();
    return shown.shown();
}

} // namespace velmor::test
