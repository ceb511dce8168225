#include "SelvaroQt.h"

#include <QSocketNotifier>

#include <map>
#include <memory>

namespace velmor::selvaro {

namespace {

// The socket whose notifier signal is being handled; kept outside the watch, which a handler
// may destroy (with the last wrapper) before the signal returns.
int g_dispatching = -1;

// Puts every listening socket of the process into the Qt event loop, one notifier per
// socket however many controls share it. Installed while at least one SelvaroQt exists.
class QtSocketWatch final : public SocketWatch {
public:
    ~QtSocketWatch() override
    {
        for (auto &[socket, notifier] : m_notifiers)
            release(socket, notifier);
    }

    void socketOpened(int socket) override
    {
        auto *notifier = new QSocketNotifier(socket, QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [socket] {
            const int outer = g_dispatching;
            g_dispatching = socket;
            CSelvaroApp::instance().handleSocketReady(socket);
            g_dispatching = outer;
        });
        m_notifiers[socket] = notifier;
    }

    void socketClosed(int socket) override
    {
        const auto found = m_notifiers.find(socket);
        if (found == m_notifiers.end())
            return;
        release(socket, found->second);
        m_notifiers.erase(found);
    }

private:
    // A notifier whose signal is being handled right now is deleted once that is over.
    void release(int socket, QSocketNotifier *notifier)
    {
        notifier->setEnabled(false);
        if (socket == g_dispatching)
            notifier->deleteLater();
        else
            delete notifier;
    }

    std::map<int, QSocketNotifier *> m_notifiers;
};

int g_wrappers = 0;
std::unique_ptr<QtSocketWatch> g_watch;

void wrapperCreated()
{
    if (g_wrappers++ == 0) {
        g_watch = std::make_unique<QtSocketWatch>();
        CSelvaroApp::instance().setSocketWatch(g_watch.get());
    }
}

void wrapperDestroyed()
{
    if (--g_wrappers == 0) {
        CSelvaroApp::instance().setSocketWatch(nullptr);
        g_watch.reset();
    }
}

QDateTime toQDateTime(const GLogData &d)
{
    if (!d.validDate)
        return {};
    const GLogTime &t = d.logTime;
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

} // namespace

SelvaroQt::SelvaroQt(QObject *parent) : QObject(parent)
{
    wrapperCreated();
    m_control.setOnReceiveGLogData([this](const GLogData &d) {
        emit OnReceiveGLogData(QString::fromLatin1(d.astrDeviceIP), d.anDevicePort, d.vnDeviceID, d.anSEnrollNumber,
                               d.anVerifyMode, d.anInOutMode, toQDateTime(d),
                               QString::fromLatin1(d.astrSerialNo));
    });
}

SelvaroQt::~SelvaroQt()
{
    m_control.setOnReceiveGLogData({});
    wrapperDestroyed();
}

int SelvaroQt::OpenNetwork(int anHostPort) { return m_control.OpenNetwork(anHostPort); }

int SelvaroQt::CloseNetwork(int anHostPort) { return m_control.CloseNetwork(anHostPort); }

QString SelvaroQt::localAddress() const { return QString::fromLatin1(m_control.localAddress()); }

quint64 SelvaroQt::impossibleDateCount() const { return m_control.impossibleDateCount(); }

} // namespace velmor::selvaro
