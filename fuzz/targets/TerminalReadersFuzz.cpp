// What the main program reads of a terminal: the user and card lists of the controller's
// result text, its clock reading, the punch photos' file names and their stored pictures.

#include "FuzzTarget.h"
#include "terminalops/CardRegister.h"
#include "terminalops/PunchPhotos.h"
#include "terminalops/TSincRelojPc.h"
#include "terminalops/UserCheck.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor;
    fuzz::FuzzInput input(data, size);
    const std::uint8_t choice = input.byte() % 4;
    const QByteArray bytes = input.restBytes();
    const QString text = QString::fromLatin1(bytes);
    switch (choice) {
    case 0:
        userListFailure(text);
        for (const TerminalUser &u : terminalUsers(text))
            (void)u;
        break;
    case 1:
        for (const TerminalCard &c : terminalCards(text)) {
            holdsCard(c.card);
            cardAbove100000(c.card);
            userNumber(c.code);
        }
        break;
    case 2:
        readClockResult(text);
        break;
    default:
        parsePhotoName(text);
        // A picture stored as text reads back to the same bytes.
        if (pictureBytes(pictureText(bytes)) != bytes)
            std::abort();
        pictureBytes(text);
        break;
    }
    return 0;
}
