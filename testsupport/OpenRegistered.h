#pragma once
// Opens a registered form as the program would and hands the modal form to a check.

#include "mainwindow/FormOpeners.h"

#include <QApplication>
#include <QString>
#include <QTimer>

#include <functional>

namespace velmor::test {

// Opens the registered form `formClass` as the program would, hands the modal form to
// `check` once it is up, and closes it. True when the form opened and was seen.
template <class Form>
bool openRegistered(const QString &formClass, const std::function<void(Form &)> &check)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *form = qobject_cast<Form *>(QApplication::activeModalWidget())) {
            poll.stop();
            seen = true;
            check(*form);
            form->reject();
        }
    });
    poll.start();
    const bool opened = formOpeners().open(formClass, nullptr, QString());
    return opened && seen;
}

} // namespace velmor::test
