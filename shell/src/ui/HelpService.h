#pragma once
// Access to the help topics for forms that offer "Ayuda"; the program installs the help
// viewer, until then no topic exists.

#include <QString>

class QWidget;

namespace velmor {

class HelpService {
public:
    virtual ~HelpService() = default;
    virtual bool hasTopic(const QString &topic) const = 0;
    virtual void show(const QString &topic, const QString &caption, QWidget *parent) = 0;
};

// The installed service, or nullptr.
HelpService *help();
void setHelpService(HelpService *service);

// True when help can be offered for the topic.
inline bool helpAvailable(const QString &topic)
{
    return help() && help()->hasTopic(topic);
}

} // namespace velmor
