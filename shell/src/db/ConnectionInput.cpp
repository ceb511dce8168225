#include "ConnectionInput.h"

namespace velmor {

QString connectionInputProblem(const ConnectionSettings &s)
{
    struct Check {
        const QString *value;
        const char *caption;
        int width;
    };
    const Check checks[] = {
        {&s.database, "Base de Datos", kLongValueWidth}, {&s.host, "Host", kLongValueWidth},
        {&s.user, "Usuario", kLongValueWidth},           {&s.password, "Clave", kLongValueWidth},
        {&s.port, "N. Puerto", kShortValueWidth},        {&s.timeout, "Tiempo de Espera", kShortValueWidth},
    };
    for (const Check &c : checks) {
        if (c.value->trimmed().size() > c.width)
            return QStringLiteral("El dato \"%1\" admite como maximo %2 caracteres; corrijalo antes de guardar")
                .arg(QString::fromLatin1(c.caption))
                .arg(c.width);
    }
    for (const QString *digits : {&s.port, &s.timeout}) {
        for (QChar ch : digits->trimmed())
            if (!ch.isDigit())
                return QStringLiteral("El puerto y el tiempo de espera deben ser numeros");
    }
    return {};
}

} // namespace velmor
