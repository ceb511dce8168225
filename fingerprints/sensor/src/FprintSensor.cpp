// The sensor over libfprint's synchronous calls; they run their own GLib main context
// until the sensor answers.

// GLib's headers first: they use names Qt defines as keywords.
#include <fprint.h>

#include "FingerprintSensor.h"

#include <QByteArray>

namespace velmor {

namespace {

// Takes ownership of the error: the message is copied out before the GError is freed, and a null
// error gives a null string. Callers that have no use for the text still call it to release the
// error.
QString errorText(GError *error)
{
    const QString text = error ? QString::fromUtf8(error->message) : QString();
    if (error)
        g_error_free(error);
    return text;
}

// Holds one libfprint context and at most one open device. m_device is set only after a successful
// open and cleared by close(), so a non-null pointer is what "open" means to the other methods.
class FprintSensor : public FingerprintSensor {
public:
    ~FprintSensor() override
    {
        // The device is closed and released while the context that listed it still exists.
        close();
        if (m_context)
            g_object_unref(m_context);
    }

    bool open(QString *why) override
    {
        if (m_device)
            return true;
        // The context outlives a failed attempt and a close(), so a later open() reuses it; the
        // destructor releases it.
        if (!m_context)
            m_context = fp_context_new();
        // The array belongs to the context and is not freed here. Its entries are borrowed too,
        // which is why the device gets its own reference further down.
        GPtrArray *devices = fp_context_get_devices(m_context);
        if (!devices || devices->len == 0) {
            if (why)
                *why = QStringLiteral("no fingerprint sensor found");
            return false;
        }
        // With several sensors attached, the first one listed is used.
        FpDevice *device = FP_DEVICE(g_ptr_array_index(devices, 0));
        GError *error = nullptr;
        if (!fp_device_open_sync(device, nullptr, &error)) {
            const QString text = errorText(error);
            if (why)
                *why = text;
            return false;
        }
        // Taken only once the device is open, so the failure paths above have nothing to release.
        // close() gives this reference back.
        m_device = FP_DEVICE(g_object_ref(device));
        return true;
    }

    void close() override
    {
        if (!m_device)
            return;
        // A failed close is ignored; the reference and the pointer are dropped either way, and
        // open() can be tried again.
        fp_device_close_sync(m_device, nullptr, nullptr);
        g_object_unref(m_device);
        m_device = nullptr;
    }

    bool isOpen() const override { return m_device != nullptr; }

    int enrollStages() const override { return m_device ? fp_device_get_nr_enroll_stages(m_device) : 0; }

    std::optional<QString> enroll(const PressSeen &pressSeen) override
    {
        if (!m_device)
            return std::nullopt;
        // Borrows the caller's callback for the length of the blocking call, where
        // enrollProgress() reads it; it is reset right afterwards so that no dangling pointer
        // stays behind.
        m_pressSeen = &pressSeen;
        // The new print carries a floating reference that the enrolment takes over, so it is not
        // released here.
        FpPrint *wanted = fp_print_new(m_device);
        fp_print_set_finger(wanted, FP_FINGER_RIGHT_INDEX);
        GError *error = nullptr;
        FpPrint *print = fp_device_enroll_sync(m_device, wanted, nullptr, &FprintSensor::enrollProgress, this, &error);
        m_pressSeen = nullptr;
        if (!print) {
            errorText(error);
            return std::nullopt;
        }
        guchar *data = nullptr;
        gsize size = 0;
        const bool ok = fp_print_serialize(print, &data, &size, nullptr);
        // Released before the result is tested, so that the failure path does not leak the print.
        g_object_unref(print);
        if (!ok)
            return std::nullopt;
        // QByteArray copies the buffer, which allows g_free() on the next line. Base64 keeps the
        // binary template intact as plain text, and deserialize() reverses it.
        const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
        g_free(data);
        return QString::fromLatin1(bytes.toBase64());
    }

    // An empty optional means that no comparison took place; false means that the finger did not
    // match or that the template could not be read.
    std::optional<bool> verify(const QString &templateText, const PressSeen &pressSeen) override
    {
        if (!m_device)
            return std::nullopt;
        FpPrint *print = deserialize(templateText);
        if (!print)
            return false;
        gboolean match = FALSE;
        GError *error = nullptr;
        // A finger that does not match is still a successful call: the return value covers the
        // reading, and match holds the verdict.
        const bool read = fp_device_verify_sync(m_device, print, nullptr, nullptr, nullptr, &match, nullptr, &error);
        g_object_unref(print);
        if (!read) {
            errorText(error);
            return std::nullopt;
        }
        // Reported once, after the verdict, as press 1 with 100 for a match or 0 for none.
        if (pressSeen)
            pressSeen(1, match ? 100 : 0);
        return match == TRUE;
    }

    bool isTemplate(const QString &templateText) const override
    {
        FpPrint *print = deserialize(templateText);
        if (!print)
            return false;
        g_object_unref(print);
        return true;
    }

private:
    // Returns a print the caller must release, or null when the text decodes to nothing or
    // libfprint rejects the bytes. It needs no device, so isTemplate() also works while the sensor
    // is closed.
    static FpPrint *deserialize(const QString &templateText)
    {
        const QByteArray bytes = QByteArray::fromBase64(templateText.toLatin1());
        if (bytes.isEmpty())
            return nullptr;
        return fp_print_deserialize(reinterpret_cast<const guchar *>(bytes.constData()),
                                    static_cast<gsize>(bytes.size()), nullptr);
    }

    static void enrollProgress(FpDevice *, gint completedStages, FpPrint *, gpointer userData, GError *error)
    {
        auto *self = static_cast<FprintSensor *>(userData);
        // A retried press (finger too short, off centre) counts as a poor one.
        const int quality = error ? 40 : 99;
        if (error)
            g_error_free(error);
        // Both the borrowed pointer and the callback it points to may be empty.
        if (self->m_pressSeen && *self->m_pressSeen)
            (*self->m_pressSeen)(completedStages, quality);
    }

    FpContext *m_context = nullptr;
    FpDevice *m_device = nullptr;
    const PressSeen *m_pressSeen = nullptr;
};

} // namespace

std::unique_ptr<FingerprintSensor> makeUsbSensor()
{
    return std::make_unique<FprintSensor>();
}

} // namespace velmor
