// The form openers: a form that ends while it is built is never shown, any other form is
// shown modally, and the opener hands back the form's result.

#include "RecordingMessages.h"
#include "ShownForms.h"

#include "dialogs/FormLife.h"
#include "mainwindow/FormOpeners.h"
#include "ui/MessageService.h"

#include <QDialog>
#include <gtest/gtest.h>

using namespace velmor;

namespace {

// A form whose loading ends it (with `ending`) when `failing` is set.
template <bool failing, int ending = QDialog::Rejected>
class LoadingForm : public QDialog {
public:
    explicit LoadingForm(QWidget *owner = nullptr) : QDialog(owner)
    {
        setObjectName(QStringLiteral("LoadingForm"));
        if (failing) {
            msgStop(QStringLiteral("Error al cargar"));
            endWhileBuilt(*this, ending);
        }
    }
};

TEST(FormLife, AFormThatEndsWhileItIsBuiltIsNeverShownByItsOpener)
{
    test::RecordingMessages boxes;
    test::ShownForms shown(QStringLiteral("LoadingForm"));
    registerForm<LoadingForm<true>>(QStringLiteral("LoadingForm"));
    EXPECT_TRUE(formOpeners().open(QStringLiteral("LoadingForm"), nullptr, QStringLiteral("Carga")));
    EXPECT_EQ(shown.shown(), 0);
    EXPECT_TRUE(boxes.has(QStringLiteral("Error al cargar")));
    formOpeners().remove(QStringLiteral("LoadingForm"));
}

TEST(FormLife, AFormThatLoadsIsShownModally)
{
    test::RecordingMessages boxes;
    test::ShownForms shown(QStringLiteral("LoadingForm"));
    registerForm<LoadingForm<false>>(QStringLiteral("LoadingForm"));
    EXPECT_TRUE(formOpeners().open(QStringLiteral("LoadingForm"), nullptr, QStringLiteral("Carga")));
    EXPECT_EQ(shown.shown(), 1);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    formOpeners().remove(QStringLiteral("LoadingForm"));
}

TEST(FormLife, TheFormsResultComesBackWhetherItWasShownOrNot)
{
    test::RecordingMessages boxes;
    test::ShownForms shown(QStringLiteral("LoadingForm"));
    {
        LoadingForm<true, QDialog::Accepted> ended;
        EXPECT_TRUE(endedWhileBuilt(ended));
        EXPECT_EQ(execForm(ended), QDialog::Accepted);
    }
    {
        LoadingForm<true> ended;
        EXPECT_EQ(execForm(ended), QDialog::Rejected);
    }
    {
        LoadingForm<false> loaded;
        EXPECT_FALSE(endedWhileBuilt(loaded));
        EXPECT_EQ(execForm(loaded), QDialog::Rejected); // closed by the watcher
    }
    EXPECT_EQ(shown.shown(), 1);
}

} // namespace
