#include "TONDRASIL.h"

#include "ondrasil/OndrasilText.h"
#include "ondrasil/ondrasil.h"
#include "security/Scramble.h"

#include <cmath>

namespace velmor {

namespace {
const QDate kOleEpoch(1899, 12, 30);

int notConnected()
{
    return QW_NOT_CONNECTED;
}
} // namespace

TONDRASIL::TONDRASIL(QObject *parent) : QObject(parent) {}

TONDRASIL::~TONDRASIL()
{
    DISCONNECT();
}

int TONDRASIL::CONNECTNET(int machine, const QString &ip, int port, int timeoutMs, int protocol, int password)
{
    DISCONNECT();
    const QByteArray address = ip.trimmed().toLatin1();
    const int result = QW_ConnectNet(machine, address.constData(), port, timeoutMs, protocol, password);
    if (result <= 0)
        return result;
    m_handle = result;
    return QW_OK;
}

void TONDRASIL::DISCONNECT()
{
    if (m_handle > 0)
        QW_DisConnect(m_handle);
    m_handle = 0;
}

int TONDRASIL::ENABLEDEVICE(int flag)
{
    return m_handle > 0 ? QW_EnableDevice(m_handle, flag) : notConnected();
}

int TONDRASIL::GETDEVICESTATUS(int kind, int &value)
{
    std::int32_t v = 0;
    const int result = m_handle > 0 ? QW_GetDeviceStatus(m_handle, kind, &v) : notConnected();
    if (result == QW_OK)
        value = v;
    return result;
}

int TONDRASIL::GETDEVICEINFO(int kind, int &value)
{
    std::int32_t v = 0;
    const int result = m_handle > 0 ? QW_GetDeviceInfo(m_handle, kind, &v) : notConnected();
    if (result == QW_OK)
        value = v;
    return result;
}

int TONDRASIL::SETDEVICEINFO(int kind, int value)
{
    return m_handle > 0 ? QW_SetDeviceInfo(m_handle, kind, value) : notConnected();
}

int TONDRASIL::GETDEVICEVERSION(int &version)
{
    std::int32_t v = 0;
    const int result = m_handle > 0 ? QW_GetDeviceVersion(m_handle, &v) : notConnected();
    if (result == QW_OK)
        version = v;
    return result;
}

int TONDRASIL::GETPRODUCTDATA(int kind, QString &text)
{
    if (m_handle <= 0)
        return notConnected();
    char buffer[ondrasil::kProductTextLength + 1] = {};
    const int result = ondrasil::getProductData(m_handle, kind, buffer, sizeof buffer);
    if (result == QW_OK)
        text = fromLegacyBytes(QByteArray(buffer));
    return result;
}

int TONDRASIL::SAVEENROLLDATA()
{
    return m_handle > 0 ? QW_SaveEnrollData(m_handle) : notConnected();
}

int TONDRASIL::EMPTYENROLLDATA()
{
    return m_handle > 0 ? QW_EmptyEnrollData(m_handle) : notConnected();
}

int TONDRASIL::CLEARKEEPERDATA()
{
    return m_handle > 0 ? QW_ClearKeeperData(m_handle) : notConnected();
}

int TONDRASIL::GETDEVICETIME(double &date)
{
    double d = 0;
    const int result = m_handle > 0 ? QW_GetDeviceTime(m_handle, &d) : notConnected();
    if (result == QW_OK)
        date = d;
    return result;
}

int TONDRASIL::SETDEVICETIME(double date)
{
    return m_handle > 0 ? QW_SetDeviceTime(m_handle, date) : notConnected();
}

int TONDRASIL::LOADGENERALLOGDATA(int newOnly)
{
    return m_handle > 0 ? QW_LoadGeneralLogData(m_handle, newOnly) : notConnected();
}

int TONDRASIL::GETGENERALLOGDATA(int &enrolNumber, int &verifyMode, int &inOutMode, double &date)
{
    if (m_handle <= 0)
        return notConnected();
    std::int32_t user = 0, verify = 0, inOut = 0;
    double when = 0;
    const int result = QW_GetGeneralLogData(m_handle, &user, &verify, &inOut, &when);
    if (result == QW_OK) {
        enrolNumber = user;
        verifyMode = verify;
        inOutMode = inOut;
        date = when;
    }
    return result;
}

int TONDRASIL::EMPTYGENERALLOGDATA()
{
    return m_handle > 0 ? QW_EmptyGeneralLogData(m_handle) : notConnected();
}

int TONDRASIL::READALLUSERID()
{
    return m_handle > 0 ? QW_ReadAllUserID(m_handle) : notConnected();
}

int TONDRASIL::GETALLUSERID(int &enrolNumber, int &backupNumber, int &privilege, int &enabled)
{
    if (m_handle <= 0)
        return notConnected();
    std::int32_t user = 0, backup = 0, priv = 0, on = 0;
    const int result = QW_GetAllUserID(m_handle, &user, &backup, &priv, &on);
    if (result == QW_OK) {
        enrolNumber = user;
        backupNumber = backup;
        privilege = priv;
        enabled = on;
    }
    return result;
}

int TONDRASIL::GETUSERNAME(int enrolNumber, QString &name)
{
    if (m_handle <= 0)
        return notConnected();
    char buffer[ondrasil::kUserNameTextLength + 1] = {};
    const int result = ondrasil::getUserName(m_handle, enrolNumber, buffer, sizeof buffer);
    if (result == QW_OK)
        name = QString::fromUtf8(buffer);
    return result;
}

int TONDRASIL::SETUSERNAME(int enrolNumber, const QString &name)
{
    if (m_handle <= 0)
        return notConnected();
    const QByteArray text = name.toUtf8();
    return QW_SetUserName(m_handle, enrolNumber, text.constData());
}

int TONDRASIL::GETENROLLDATAWITHSTRING(int enrolNumber, int backupNumber, int &privilege, QString &text)
{
    if (m_handle <= 0)
        return notConnected();
    QByteArray buffer(ondrasil::kEnrollTextLength + 1, '\0');
    std::int32_t priv = 0;
    const int result = ondrasil::getEnrollDataWithString(m_handle, enrolNumber, backupNumber, &priv, buffer.data(),
                                                         static_cast<std::size_t>(buffer.size()));
    if (result == QW_OK) {
        privilege = priv;
        text = QString::fromLatin1(buffer.constData());
    }
    return result;
}

int TONDRASIL::PUTENROLLDATAWITHSTRING(int enrolNumber, int backupNumber, int privilege, const QString &text)
{
    if (m_handle <= 0)
        return notConnected();
    const QByteArray bytes = text.toLatin1();
    return QW_PutEnrollDataWithString(m_handle, enrolNumber, backupNumber, privilege, bytes.constData());
}

int TONDRASIL::ENABLEUSER(int enrolNumber, int backupNumber, int flag)
{
    return m_handle > 0 ? QW_EnableUser(m_handle, enrolNumber, backupNumber, flag) : notConnected();
}

int TONDRASIL::DELETEENROLLDATA(int enrolNumber, int backupNumber)
{
    return m_handle > 0 ? QW_DeleteEnrollData(m_handle, enrolNumber, backupNumber) : notConnected();
}

bool TONDRASIL::isStored(int result)
{
    return result == QW_OK || result == QW_ERR_ENROLL_REASON2;
}

QDateTime TONDRASIL::fromOleDate(double date)
{
    const long long seconds = std::llround(date * 86400.0);
    const long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const int rest = static_cast<int>(seconds - days * 86400);
    return QDateTime(kOleEpoch.addDays(days), QTime(0, 0).addSecs(rest));
}

double TONDRASIL::toOleDate(const QDateTime &when)
{
    const long long days = kOleEpoch.daysTo(when.date());
    return static_cast<double>(days) + QTime(0, 0).secsTo(when.time()) / 86400.0;
}

} // namespace velmor
