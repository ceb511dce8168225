// The users of a ZK terminal followed through the user check: each id as the terminal
// holds it (up to 9 bytes without a NUL), the controller's "TARJ" line of it, the bytes of
// "data.vel" read back, the user check's grid, and the id the grid hands to the terminal's
// calls for "Anular". Every user of the terminal is listed exactly once, and a row either
// names exactly its own user or, for an id a line cannot hold, none: never another one.

#include "FuzzTarget.h"
#include "ResultFile.h"
#include "ResultLines.h"
#include "security/Scramble.h"
#include "terminalops/UserCheck.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace {

struct HeldUser {
    QByteArray id; // the bytes of the terminal's id field up to its NUL
    QString name;
    bool onStaff = false;
};

// Users of distinct ids, as many as the input holds: per user a length byte (0-9 bytes of
// id), the id, a byte of length and staff flag for the name, the name.
QList<HeldUser> heldUsers(const QByteArray &bytes)
{
    QList<HeldUser> users;
    QSet<QByteArray> ids;
    qsizetype at = 0;
    const auto take = [&](qsizetype n) {
        const QByteArray piece = bytes.mid(at, n);
        at += piece.size();
        return piece;
    };
    const auto takeByte = [&] { return at < bytes.size() ? static_cast<unsigned char>(bytes.at(at++)) : 0; };
    while (at < bytes.size() && users.size() < 64) {
        const int idLength = takeByte() % 10;
        QByteArray id = take(idLength);
        id.truncate(id.indexOf('\0') < 0 ? id.size() : id.indexOf('\0'));
        const int nameByte = takeByte();
        const QString name = velmor::fromLegacyBytes(take(nameByte % 25).replace('\0', ' '));
        if (ids.contains(id))
            continue; // a terminal holds an id once
        ids.insert(id);
        users.append(HeldUser{id, name, (nameByte & 0x80) != 0});
    }
    return users;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor;
    fuzz::FuzzInput input(data, size);
    const QList<HeldUser> users = heldUsers(input.restBytes());

    // The controller: one line per user, as the terminal object gives the id.
    ResultText text;
    QList<StaffUser> staff;
    for (const HeldUser &u : users) {
        const QString id = fromLegacyBytes(u.id);
        text.addLine(userLine(id, u.name, QStringLiteral("0")));
        if (u.onStaff && fitsUserNumber8(id))
            staff.append(StaffUser{userNumber8(id), {}, u.name, {}, {}, {}, false, {}, {}});
    }
    // The main program: the file's bytes read back, the grid of the check.
    const QList<TerminalUser> grid = checkUsers(staff, terminalUsers(decodeResultText(text.bytes())));

    if (grid.size() != users.size())
        std::abort(); // a user listed twice, or one left out
    QSet<QByteArray> named;
    for (const TerminalUser &row : grid) {
        if (row.id.isEmpty())
            continue;
        // What the terminal's calls send, and whom it names there.
        const QByteArray sent = toLegacyBytes(row.id);
        const bool held = std::any_of(users.begin(), users.end(), [&](const HeldUser &u) { return u.id == sent; });
        if (!held || named.contains(sent))
            std::abort(); // a row that removes another user, or two rows for one
        named.insert(sent);
    }
    // Every id a line can hold is named by its row.
    for (const HeldUser &u : users) {
        const bool holdable = !u.id.contains('\r') && !u.id.contains('\n') && !u.id.contains('\x1A') && !u.id.isEmpty();
        if (holdable && !named.contains(u.id))
            std::abort();
    }
    return 0;
}
