#pragma once
// A message service for tests: records every box and answers questions from a queue
// (yes when the queue is empty), so no test ever waits on a modal box.

#include "dialogs/WaitWindow.h"
#include "ui/MessageService.h"

#include <QList>

#include <functional>
#include <QString>
#include <QStringList>

#include <mutex>

namespace velmor::test {

struct RecordedMessage {
    QString kind; // "stop", "info" or "ask"
    QString title;
    QString text;
    bool underWaitWindow = false; // a wait window was on screen over the box
};

class RecordingMessages : public MessageService {
public:
    RecordingMessages() { setMessageService(this); }
    ~RecordingMessages() override { setMessageService(nullptr); }

    void stop(const QString &title, const QString &text) override { record("stop", title, text); }
    void info(const QString &title, const QString &text) override { record("info", title, text); }
    bool ask(const QString &title, const QString &text) override
    {
        record("ask", title, text);
        return m_answers.isEmpty() ? true : m_answers.takeFirst();
    }

    void answer(bool yes) { m_answers.append(yes); }
    const QList<RecordedMessage> &boxes() const { return m_boxes; }
    int count(const QString &kind) const
    {
        int n = 0;
        for (const auto &b : m_boxes)
            n += b.kind == kind;
        return n;
    }
    bool has(const QString &text) const
    {
        for (const auto &b : m_boxes)
            if (b.text.contains(text))
                return true;
        return false;
    }
    void clear() { m_boxes.clear(); }
    // Runs as each box comes up, while the program waits for it.
    void setOnBox(std::function<void(const RecordedMessage &)> onBox) { m_onBox = std::move(onBox); }
    // The texts of the boxes that were shown under a wait window.
    QStringList underWaitWindow() const
    {
        QStringList out;
        for (const auto &b : m_boxes)
            if (b.underWaitWindow)
                out << b.text;
        return out;
    }

private:
    // Also from the threads of a test that runs two stations at once.
    void record(const char *kind, const QString &title, const QString &text)
    {
        const std::lock_guard lock(m_mutex);
        const WaitWindow *wait = waitWindow();
        m_boxes.append({QString::fromLatin1(kind), title, text, wait && wait->isVisible()});
        if (m_onBox)
            m_onBox(m_boxes.last());
    }
    std::mutex m_mutex;
    QList<RecordedMessage> m_boxes;
    std::function<void(const RecordedMessage &)> m_onBox;
    QList<bool> m_answers;
};

} // namespace velmor::test
