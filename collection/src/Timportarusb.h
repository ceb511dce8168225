#pragma once
// "Importar desde USB": a terminal's log file from a USB stick into fmarcas.

#include "CollectionForm.h"
#include "PunchImport.h"

class QListWidget;

namespace velmor {

class Timportarusb : public CollectionForm {
    Q_OBJECT
public:
    explicit Timportarusb(QWidget *owner = nullptr);
    // The file dialog, then the import; importPath does the import of a chosen file.
    void importarUsb();
    ImportOutcome importPath(const QString &path);
    QLabel *collected() const { return m_collected; }
    QLabel *added() const { return m_added; }
    QLabel *skipped() const { return m_skipped; }

protected:
    Timportarusb(QWidget *owner, ImportSource source);
    ImportOutcome importFrom(const QString &path, const QString &chosenTerminal);

private:
    ImportSource m_source;
    QLabel *m_collected = nullptr;
    QLabel *m_added = nullptr;
    QLabel *m_skipped = nullptr;
};

// "Importar desde webserver": the log file a web-service terminal's page gave, after the
// page's address was shown.
class Timportarint : public Timportarusb {
    Q_OBJECT
public:
    explicit Timportarint(QWidget *owner = nullptr);
    QListWidget *equipos() const { return m_equipos; }
    QLabel *link() const { return m_link; }
    // " Ingresar Web ", " Importar Descarga " (the file dialog), and the import of a file.
    void ingresarWeb();
    void importarDescarga();
    ImportOutcome importWebFile(const QString &path);
    // http://ip:port, with the path "/csl/login" when asked.
    static QString webAddress(const QString &ip, const QString &port, bool withPath);

private:
    QListWidget *m_equipos = nullptr;
    QLabel *m_link = nullptr;
    QString m_terminal;
    QString m_address;
};

// The filter of the file dialogs; the patterns match either letter case.
QString punchFileFilter();

} // namespace velmor
