#pragma once
// A message service for tests: records every box and answers questions from a queue
// (yes when the queue is empty), so no test ever waits on a modal box.

#include "ui/MessageService.h"

#include <QList>
#include <QString>

namespace velmor::test {

struct RecordedMessage {
    QString kind; // "stop", "info" or "ask"
    QString title;
    QString text;
};

class RecordingMessages : public MessageService {
public:
    RecordingMessages() { setMessageService(this); }
    ~RecordingMessages() override { setMessageService(nullptr); }

    void stop(const QString &title, const QString &text) override { m_boxes.append({"stop", title, text}); }
    void info(const QString &title, const QString &text) override { m_boxes.append({"info", title, text}); }
    bool ask(const QString &title, const QString &text) override
    {
        m_boxes.append({"ask", title, text});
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

private:
    QList<RecordedMessage> m_boxes;
    QList<bool> m_answers;
};

} // namespace velmor::test
