/* ondrasil: the command library of the QW-family terminals. Flat functions on 32-bit
 * integers, texts and buffers; every function returns a signed result code (1 success,
 * 0 handle not connected or function not offered, negative codes for failures) and
 * nothing is ever thrown to the caller. Connect functions return a handle (1 or more)
 * or a code of 0 or less. Dates are OLE dates: days since 30 December 1899. */
#ifndef ONDRASIL_H
#define ONDRASIL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes shared by all functions. */
enum {
    QW_OK = 1,
    QW_NOT_CONNECTED = 0,
    QW_ERR_ENROLL_REFUSED = -1,
    QW_ERR_LINK = -2,
    QW_ERR_NO_ANSWER = -3,
    QW_ERR_TRANSFER = -4,
    QW_ERR_ARGUMENT = -5,
    QW_ERR_REFUSED = -6,
    QW_ERR_NO_MORE = -7,
    QW_ERR_NOTHING = -8,
    QW_ERR_MEMORY = -9,
    QW_ERR_ENROLL_REASON1 = -11,
    QW_ERR_ENROLL_REASON2 = -12,
    QW_ERR_ENROLL_REASON6 = -14,
    QW_ERR_ENROLL_REASON9 = -15
};

/* OLE strings: UTF-16 text with its byte length stored before the first character. */
typedef uint16_t QW_OLECHAR;
typedef QW_OLECHAR *QW_BSTR;
QW_BSTR ondrasil_SysAllocString(const QW_OLECHAR *text);
QW_BSTR ondrasil_SysAllocStringLen(const QW_OLECHAR *text, uint32_t length);
void ondrasil_SysFreeString(QW_BSTR text);
uint32_t ondrasil_SysStringLen(QW_BSTR text);

/* Connection (handles). */
int32_t QW_ConnectComm(int32_t machine, int32_t comPort, int32_t baudRate, const char *dialString,
                       int32_t dialWait);
int32_t QW_ConnectNet(int32_t machine, const char *ipAddress, int32_t port, int32_t timeoutMs, int32_t protocol,
                      int32_t password);
int32_t QW_ConnectUSB(int32_t machine);
void QW_DisConnect(int32_t handle);
int32_t QW_ConnectGetIP(QW_BSTR *name);

/* Terminal control. */
int32_t QW_EnableDevice(int32_t handle, int32_t flag);
void QW_PowerOnAllDevice(int32_t handle);
int32_t QW_PowerOffDevice(int32_t handle);
int32_t QW_GetDeviceStatus(int32_t handle, int32_t kind, int32_t *value);
int32_t QW_GetDeviceInfo(int32_t handle, int32_t kind, int32_t *value);
int32_t QW_SetDeviceInfo(int32_t handle, int32_t kind, int32_t value);
int32_t QW_GetDeviceVersion(int32_t handle, int32_t *version);
int32_t QW_GetProductData(int32_t handle, int32_t kind, char *text);
int32_t QW_BenumbAllManager(int32_t handle);
int32_t QW_SaveEnrollData(int32_t handle);
int32_t QW_EmptyEnrollData(int32_t handle);
int32_t QW_ClearKeeperData(int32_t handle);
void QW_SetFontName(int32_t handle, const char *fontName);

/* Clock. */
int32_t QW_GetDeviceTime(int32_t handle, double *date);
int32_t QW_SetDeviceTime(int32_t handle, double date);
int32_t QW_GetDeviceTime_1(int32_t handle, int32_t *year, int32_t *month, int32_t *day, int32_t *hour,
                           int32_t *minute, int32_t *second, int32_t *dayOfWeek);
int32_t QW_SetDeviceTime_1(int32_t handle, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                           int32_t second, int32_t dayOfWeek);

/* Bells. Buffers hold 72 or 704 bytes by the terminal's bell-table format. Text
 * out-parameters: the address of a pointer to the caller's buffer. */
int32_t QW_GetBellTime(int32_t handle, int32_t *count, uint8_t *table);
int32_t QW_SetBellTime(int32_t handle, int32_t count, const uint8_t *table);
int32_t QW_GetBellTimeWithString(int32_t handle, int32_t *count, char **text);
int32_t QW_SetBellTimeWithString(int32_t handle, int32_t count, const char *text);

/* Per-user values. */
int32_t QW_GetUserNewsID(int32_t handle, int32_t enrolNumber, int32_t *messageNumber);
int32_t QW_SetUserNewsID(int32_t handle, int32_t enrolNumber, int32_t messageNumber);
int32_t QW_GetVerifyMode(int32_t handle, int32_t enrolNumber, int32_t *mode);
int32_t QW_SetVerifyMode(int32_t handle, int32_t enrolNumber, int32_t mode);
int32_t QW_GetAccessTime(int32_t handle, int32_t enrolNumber, int32_t *value);
int32_t QW_SetAccessTime(int32_t handle, int32_t enrolNumber, int32_t value);

/* Adjustment record and real-time settings. */
int32_t QW_GetAdjustInfo(int32_t handle, int32_t *v1, int32_t *v2, int32_t *v3, int32_t *v4, int32_t *v5,
                         int32_t *v6, int32_t *v7, int32_t *v8, int32_t *v9, int32_t *v10);
int32_t QW_SetAdjustInfo(int32_t handle, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6,
                         int32_t v7, int32_t v8, int32_t v9, int32_t v10);
int32_t QW_GetRealTimeInfo(int32_t handle, uint32_t *words);
int32_t QW_SetRealTimeInfo(int32_t handle, const uint32_t *words);

/* Logs. The readers and the USB-stick file loaders use a default device when the handle
 * is not connected, so that files can be read without a terminal. */
int32_t QW_LoadGeneralLogData(int32_t handle, int32_t newOnly);
int32_t QW_GetGeneralLogData(int32_t handle, int32_t *enrolNumber, int32_t *verifyMode, int32_t *inOutMode,
                             double *date);
int32_t QW_GetGeneralLogData_1(int32_t handle, int32_t *enrolNumber, int32_t *verifyMode, int32_t *inOutMode,
                               int32_t *year, int32_t *month, int32_t *day, int32_t *hour, int32_t *minute,
                               int32_t *second);
int32_t QW_EmptyGeneralLogData(int32_t handle);
int32_t QW_USBLoadGeneralLogDataFromFile(int32_t handle, const char *path);
int32_t QW_LoadSuperLogData(int32_t handle, int32_t newOnly);
int32_t QW_GetSuperLogData(int32_t handle, int32_t *first, int32_t *second, int32_t *third, int32_t *fourth,
                           double *date);
int32_t QW_GetSuperLogData_1(int32_t handle, int32_t *first, int32_t *second, int32_t *third, int32_t *fourth,
                             int32_t *year, int32_t *month, int32_t *day, int32_t *hour, int32_t *minute,
                             int32_t *seconds);
int32_t QW_EmptySuperLogData(int32_t handle);
int32_t QW_USBLoadSuperLogDataFromFile(int32_t handle, const char *path);

/* Enrolment data: backup numbers 0 to 9 are fingerprint templates (buffers of 1608
 * bytes), 10 the password, 11 the card number. Privileges 0 or 1. Text out-parameters:
 * the address of a pointer to the caller's buffer, which must hold the longest text
 * (OndrasilText.h gives the lengths and size-checked forms). Names and messages are UTF-8
 * text on this side, converted to and from the terminals' code page (setLegacyCodePage). */
int32_t QW_GetEnrollData(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t *privilege,
                         uint8_t *templateBuffer, int32_t *password);
int32_t QW_PutEnrollData(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t privilege,
                         const uint8_t *templateBuffer, int32_t password);
int32_t QW_GetEnrollDataWithString(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t *privilege,
                                   char **text);
int32_t QW_PutEnrollDataWithString(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t privilege,
                                   const char *text);
int32_t QW_DeleteEnrollData(int32_t handle, int32_t enrolNumber, int32_t backupNumber);
int32_t QW_EnableUser(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t flag);
int32_t QW_ModifyPrivilege(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t privilege);
int32_t QW_ReadAllUserID(int32_t handle);
int32_t QW_GetAllUserID(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber, int32_t *privilege,
                        int32_t *enabled);
int32_t QW_GetUserName(int32_t handle, int32_t enrolNumber, char **name);
int32_t QW_SetUserName(int32_t handle, int32_t enrolNumber, const char *name);
int32_t QW_GetNewsMessage(int32_t handle, int32_t messageNumber, char **message);
int32_t QW_SetNewsMessage(int32_t handle, int32_t messageNumber, const char *message);

/* Access control: without the terminal's access-control flag every function returns 0
 * and sends nothing. Time-zone records are 28 bytes; user and group records three
 * time-zone numbers; the unlock-combination table ten 16-bit values (20 bytes, least
 * significant byte first). */
int32_t QW_GetDoorStatus(int32_t handle, int32_t *state);
int32_t QW_SetDoorStatus(int32_t handle, int32_t state);
int32_t QW_GetPassTime(int32_t handle, int32_t timeZone, uint8_t *buffer, int32_t length);
int32_t QW_SetPassTime(int32_t handle, int32_t timeZone, const uint8_t *buffer, int32_t length);
int32_t QW_GetUserPassTime(int32_t handle, int32_t enrolNumber, int32_t *group, uint8_t *buffer, int32_t length);
int32_t QW_SetUserPassTime(int32_t handle, int32_t enrolNumber, int32_t group, const uint8_t *buffer,
                           int32_t length);
int32_t QW_GetGroupPassTime(int32_t handle, int32_t group, uint8_t *buffer, int32_t length);
int32_t QW_SetGroupPassTime(int32_t handle, int32_t group, const uint8_t *buffer, int32_t length);
int32_t QW_GetGroupMatch(int32_t handle, uint8_t *buffer, int32_t size);
int32_t QW_SetGroupMatch(int32_t handle, const uint8_t *buffer, int32_t size);
int32_t QW_GetPassTimeWithString(int32_t handle, int32_t timeZone, char **text);
int32_t QW_SetPassTimeWithString(int32_t handle, int32_t timeZone, const char *text);
int32_t QW_GetUserPassTimeWithString(int32_t handle, int32_t enrolNumber, int32_t *group, char **text);
int32_t QW_SetUserPassTimeWithString(int32_t handle, int32_t enrolNumber, int32_t group, const char *text);
int32_t QW_GetGroupPassTimeWithString(int32_t handle, int32_t group, char **text);
int32_t QW_SetGroupPassTimeWithString(int32_t handle, int32_t group, const char *text);
int32_t QW_GetGroupMatchWithString(int32_t handle, char **text);
int32_t QW_SetGroupMatchWithString(int32_t handle, const char *text);

/* USB-stick enrolment file ("AFP_001.DAT"): plain layout (16-pixel name glyphs) and
 * colour layout (24-pixel). Handle 0 (or any handle not connected) uses the default
 * device. A file is read and its records handed out one per call, or a new image is built
 * record by record and written. The get functions write the user's whole name, in UTF-8
 * and ended by a zero, into the name buffer, which must hold QW_USB_NAME_SIZE bytes (the
 * ten bytes of the terminal's code page take up to three bytes each in UTF-8). */
#define QW_USB_NAME_SIZE 31
int32_t QW_USBReadAllEnrollDataFromFile(int32_t handle, const char *path);
int32_t QW_USBReadAllEnrollDataFromFile_Color(int32_t handle, const char *path);
int32_t QW_USBReadAllEnrollDataCount(int32_t handle, int32_t *count);
int32_t QW_USBGetOneEnrollData(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber, int32_t *privilege,
                               uint8_t *templateBuffer, int32_t *password, int32_t *enabled, char **name);
int32_t QW_USBGetOneEnrollDataWithString(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber,
                                         int32_t *privilege, char **text, int32_t *enabled, char **name);
int32_t QW_USBGetOneEnrollData_1(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber, int32_t *attribute,
                                 int32_t *privilege, uint8_t *templateBuffer, int32_t *password, int32_t *enabled,
                                 char **name);
int32_t QW_USBGetOneEnrollDataWithString_1(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber,
                                           int32_t *attribute, int32_t *privilege, char **text, int32_t *enabled,
                                           char **name);
int32_t QW_USBGetOneEnrollData_Color(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber,
                                     int32_t *privilege, uint8_t *templateBuffer, int32_t *password,
                                     int32_t *enabled, char **name, int32_t unused);
int32_t QW_USBGetOneEnrollDataWithString_Color(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber,
                                               int32_t *privilege, char **text, int32_t *enabled, char **name,
                                               int32_t unused);
int32_t QW_USBSetOneEnrollData(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t privilege,
                               const uint8_t *templateBuffer, int32_t password, int32_t enabled, const char *name);
int32_t QW_USBSetOneEnrollDataWithString(int32_t handle, int32_t enrolNumber, int32_t backupNumber,
                                         int32_t privilege, const char *text, int32_t enabled, const char *name);
int32_t QW_USBSetOneEnrollData_1(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t attribute,
                                 int32_t privilege, const uint8_t *templateBuffer, int32_t password, int32_t enabled,
                                 const char *name);
int32_t QW_USBSetOneEnrollDataWithString_1(int32_t handle, int32_t enrolNumber, int32_t backupNumber,
                                           int32_t attribute, int32_t privilege, const char *text, int32_t enabled,
                                           const char *name);
int32_t QW_USBSetOneEnrollData_Color(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t privilege,
                                     const uint8_t *templateBuffer, int32_t password, int32_t enabled,
                                     const char *name, int32_t unused);
int32_t QW_USBSetOneEnrollDataWithString_Color(int32_t handle, int32_t enrolNumber, int32_t backupNumber,
                                               int32_t privilege, const char *text, int32_t enabled,
                                               const char *name, int32_t unused);
int32_t QW_USBWriteAllEnrollDataToFile(int32_t handle, const char *path);
int32_t QW_USBWriteAllEnrollDataToFile_Color(int32_t handle, const char *path, int32_t tailKind);

#ifdef __cplusplus
}
#endif

#endif
