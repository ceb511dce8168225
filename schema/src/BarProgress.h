#pragma once
// Progress shown on a form's progress bar (and, when given, the text on a label); the
// window repaints between steps.

#include "ui/Progress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace velmor::schema {

class BarProgress : public Progress {
public:
    explicit BarProgress(QProgressBar *bar, QLabel *label = nullptr) : m_bar(bar), m_label(label) {}

    void begin(const QString &text, int total) override
    {
        if (m_bar) {
            m_bar->setRange(0, total > 0 ? total : 1);
            m_bar->setValue(0);
        }
        setText(text);
        repaint();
    }
    void advance(int done) override
    {
        if (m_bar)
            m_bar->setValue(qMin(done, m_bar->maximum()));
        repaint();
    }
    void setText(const QString &text) override
    {
        if (m_label && !text.isEmpty())
            m_label->setText(text);
    }
    void end() override { repaint(); }

private:
    static void repaint() { QCoreApplication::processEvents(); }
    QPointer<QProgressBar> m_bar;
    QPointer<QLabel> m_label;
};

} // namespace velmor::schema
