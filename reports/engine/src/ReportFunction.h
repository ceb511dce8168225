#pragma once
// A template function registered by the caller: the prototype and description the
// designer shows, and the program function the engine calls back. Templates can call
// only these and the engine's own functions; nothing in a template is run as code.

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace velmor::reports {

using ReportCallable = std::function<QVariant(const QVariantList &args)>;

struct ReportFunction {
    QString prototype;   // "function fcTminuto2(cMinutos:String):String"
    QString category;    // "Formato"
    QString description;
    ReportCallable call;

    // The name in the prototype ("fcTminuto2"); empty when the prototype has none.
    QString name() const;
    // Number of parameters the prototype declares.
    int parameterCount() const;
};

} // namespace velmor::reports
