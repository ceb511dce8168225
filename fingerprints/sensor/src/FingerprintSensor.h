#pragma once
// A USB fingerprint sensor as the enrolment forms use it: open it, enrol one finger over
// several presses into a template, and check one press against a template. Templates
// are text (base64 of the sensor library's own print record).

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmor {

class FingerprintSensor {
public:
    virtual ~FingerprintSensor() = default;

    // False (and why) when no sensor can be used.
    virtual bool open(QString *why = nullptr) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Presses an enrolment takes.
    virtual int enrollStages() const = 0;
    // Called after each press with its number (1 up) and a quality in percent.
    using PressSeen = std::function<void(int press, int quality)>;
    // The template of the finger, or nothing when the enrolment failed.
    virtual std::optional<QString> enroll(const PressSeen &pressSeen) = 0;
    // True when one press matches the template; nothing when no press could be read.
    virtual std::optional<bool> verify(const QString &templateText, const PressSeen &pressSeen) = 0;
    // Whether a text is a template of this sensor kind.
    virtual bool isTemplate(const QString &templateText) const = 0;
};

// The first sensor libfprint finds (with FP_VIRTUAL_DEVICE set, its virtual device).
std::unique_ptr<FingerprintSensor> makeUsbSensor();

} // namespace velmor
