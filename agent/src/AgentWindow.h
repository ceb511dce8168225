#pragma once
// The agent's window: shown disabled, it only tells what runs on this PC. The agent runs
// until it is ended from outside.

#include <QMainWindow>

namespace velmor {

class AgentWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit AgentWindow(QWidget *parent = nullptr);
};

} // namespace velmor
