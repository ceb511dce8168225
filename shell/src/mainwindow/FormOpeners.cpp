/*
 * Keeps one program-wide table from form class name to the function that opens the form, so that
 * menu code can open a form without knowing its type. Registering a name again replaces its
 * opener. The connection form is built directly when the table has no opener for it.
 */
#include "FormOpeners.h"

namespace velmor {

void FormOpeners::add(const QString &formClass, FormOpener opener)
{
    m_openers.insert(formClass, std::move(opener));
}

void FormOpeners::remove(const QString &formClass)
{
    m_openers.remove(formClass);
}

bool FormOpeners::has(const QString &formClass) const
{
    return m_openers.contains(formClass);
}

QStringList FormOpeners::names() const
{
    QStringList out = m_openers.keys();
    out.sort();
    return out;
}

bool FormOpeners::open(const QString &formClass, QWidget *owner, const QString &caption) const
{
    const auto it = m_openers.constFind(formClass);
    // False means that the name is unknown; true says that the opener ran, not what the operator
    // did in the form.
    if (it == m_openers.cend())
        return false;
    const FormOpener opener = it.value(); // the form may register or remove openers itself
    const FormLoading loading;
    opener(owner, caption);
    return true;
}

void FormOpeners::clear()
{
    m_openers.clear();
}

FormOpeners &formOpeners()
{
    // Built at the first call, so registration does not depend on the order of static
    // initialisation.
    static FormOpeners openers;
    return openers;
}

} // namespace velmor

#include "forms/TFrmConectaBD.h"

namespace velmor {

void openConnectionForm(QWidget *owner, const QString &caption)
{
    if (formOpeners().open(QStringLiteral("TFrmConectaBD"), owner, caption))
        return;
    TFrmConectaBD form(owner);
    form.setWindowTitle(caption);
    execForm(form);
}

} // namespace velmor
