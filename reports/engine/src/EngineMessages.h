#pragma once
// Faults the preview and the designer report to the operator (a file that cannot be
// written). The program routes them to its message service; by default they are logged.

#include <QString>
#include <functional>

namespace velmor::reports {

void setEngineMessageHandler(std::function<void(const QString &text)> handler);
void engineMessage(const QString &text);

} // namespace velmor::reports
