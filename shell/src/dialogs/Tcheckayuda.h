#pragma once
// The help viewer: one topic of the help database "velmohlp.sas" (table `ayudas`: topic
// key `ccp`, document `ccdet` as hexadecimal text), and FCAYUDA, which tells whether a
// topic exists so that forms offer help only where there is some.

#include "ui/HelpService.h"

#include <QDialog>
#include <optional>

class QLabel;
class QTextBrowser;

namespace velmor {

inline constexpr const char *kHelpDatabaseName = "velmohlp.sas";

// True when AAYUDAS holds the topic, compared in capitals.
bool FCAYUDA(const QString &topic);

struct HelpTopic {
    QString ccp;
    QString document; // the decoded text of `ccdet` (HTML or plain text)
};

// Reads one topic of a help database file; nothing when the file or the topic is missing.
std::optional<HelpTopic> readHelpTopic(const QString &databasePath, const QString &topic);
// Every topic key of a help database file (empty when it cannot be read).
QStringList readHelpTopicKeys(const QString &databasePath);

class Tcheckayuda : public QDialog {
    Q_OBJECT
public:
    explicit Tcheckayuda(QWidget *owner = nullptr);

    QString cItem;        // topic key
    QString cDescripcion; // kept, not shown

    // Shows the topic modally; returns at once (Rejected) when the topic does not exist.
    int exec() override;

    QLabel *title() const { return m_title; }
    QTextBrowser *document() const { return m_document; }

private:
    bool loadTopic();
    QLabel *m_title = nullptr;
    QTextBrowser *m_document = nullptr;
};

// The help hook of the forms: topics by FCAYUDA, shown in the help viewer.
class HelpViewerService : public HelpService {
public:
    bool hasTopic(const QString &topic) const override { return FCAYUDA(topic); }
    void show(const QString &topic, const QString &caption, QWidget *parent) override;
};

// Opens the viewer on a topic with a caption and a description.
void showHelp(QWidget *owner, const QString &caption, const QString &description, const QString &topic);

} // namespace velmor
