// The link object's settings file, its defaults and checks, the COMM Mode dialog hook
// and the naming of its lock.

#include "LinkTestSupport.h"
#include "vemlink/QWViaDev.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

using namespace vemlink;

namespace {

struct Reported {
    std::int32_t machine = -1, comPort = -1, baudRate = -1, netPort = -1, password = -1, timeout = -1, reserved = -1;
    char ip[256] = {};
    std::int32_t result = 0;
};

Reported report(CQWViaDev &link, std::int32_t show = 0)
{
    Reported r;
    r.result = link.QW_ShowComPropertyDlgWindow(show, &r.machine, &r.comPort, &r.baudRate, r.ip, &r.netPort,
                                                &r.password, &r.timeout, &r.reserved);
    return r;
}

} // namespace

TEST(LinkSettings, DefaultsWithoutAFile)
{
    CQWViaDev link;
    const Reported r = report(link);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.machine, 1);
    EXPECT_EQ(r.comPort, 1);
    EXPECT_EQ(r.baudRate, 38400);
    EXPECT_EQ(r.netPort, 5005);
    EXPECT_EQ(r.password, 0);
    EXPECT_EQ(r.timeout, 5000);
    EXPECT_EQ(r.reserved, 0);
    EXPECT_STREQ(r.ip, "192.168.1.201");
    EXPECT_EQ(link.blockSize, 1024);
    EXPECT_EQ(link.callType(), kLinkSerial);
}

struct SettingsCase {
    const char *name;
    const char *file;
    std::int32_t comPort, baudRate, timeout, callType;
};

TEST(LinkSettings, ValuesOutOfRangeFallBackToTheirDefaults)
{
    const SettingsCase cases[] = {
        {"port and rate", "[TYPE]\nCOMMPORT=12\nBAUDRATE=4800\n", 1, 38400, 5000, 1},
        {"kept values", "[TYPE]\nCOMMPORT=10\nBAUDRATE=115200\nTIMEOUT=8000\nCALLTYPE=3\n", 10, 115200, 8000, 3},
        {"short time-out", "[type]\ntimeout=1000\n", 1, 38400, 5000, 1},
        {"call type 7 is kept", "[TYPE]\nCALLTYPE=7\n", 1, 38400, 5000, 7},
        {"call type above 100", "[TYPE]\nCALLTYPE=101\n", 1, 38400, 5000, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        linktest::TempFolder folder;
        linktest::writeFile(folder.file("link.ini"), c.file);
        CQWViaDev link(folder.file("link.ini").c_str());
        const Reported r = report(link);
        EXPECT_EQ(r.comPort, c.comPort);
        EXPECT_EQ(r.baudRate, c.baudRate);
        EXPECT_EQ(r.timeout, c.timeout);
        EXPECT_EQ(link.callType(), c.callType);
    }
}

TEST(LinkSettings, UnknownCallTypeCannotOpen)
{
    linktest::TempFolder folder;
    linktest::writeFile(folder.file("link.ini"), "[TYPE]\nCALLTYPE=7\n");
    CQWViaDev link(folder.file("link.ini").c_str());
    EXPECT_EQ(link.QW_OpenCommPort(0), kLinkNotOpen);
}

TEST(LinkSettings, WrittenBackInOrderAndPrivately)
{
    linktest::TempFolder folder;
    const std::string path = folder.file("link.ini");
    linktest::writeFile(path, "[OTHER]\nKEEP=yes\n[TYPE]\nDEVICEID=7\nNETPASSWORD=4321\nIPADDRESS=127.0.0.1\n");
    {
        CQWViaDev link(path.c_str());
        EXPECT_EQ(report(link).machine, 7);
    }
    EXPECT_EQ(linktest::readFile(path), "[OTHER]\nKEEP=yes\n[TYPE]\nDEVICEID=7\nNETPASSWORD=4321\n"
                                        "IPADDRESS=127.0.0.1\nCOMMPORT=1\nBAUDRATE=38400\nNETPORTNUM=5005\n"
                                        "TIMEOUT=5000\nCALLTYPE=1\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file holds the communication password";

    linktest::TempFolder fresh;
    const std::string newPath = fresh.file("new.ini");
    { CQWViaDev link(newPath.c_str()); }
    EXPECT_EQ(linktest::readFile(newPath), "[TYPE]\nDEVICEID=1\nCOMMPORT=1\nBAUDRATE=38400\n"
                                           "IPADDRESS=192.168.1.201\nNETPORTNUM=5005\nNETPASSWORD=0\n"
                                           "TIMEOUT=5000\nCALLTYPE=1\n");
}

TEST(LinkSettings, DialogHookEditsTheSettings)
{
    CQWViaDev link;
    EXPECT_EQ(report(link, 1).machine, 1) << "without a dialog nothing changes";
    setCommDialogHook(
        [](CommSettings &s, void *) {
            EXPECT_EQ(s.callType, 1);
            s.machine = 12;
            s.callType = 3;
            s.timeout = 1000;
            std::strcpy(s.ipAddress, "127.0.0.2");
            return true;
        },
        nullptr);
    const Reported edited = report(link, 1);
    EXPECT_EQ(edited.result, 12);
    EXPECT_EQ(edited.timeout, 5000);
    EXPECT_STREQ(edited.ip, "127.0.0.2");
    EXPECT_EQ(link.callType(), kLinkUdp);

    setCommDialogHook([](CommSettings &s, void *) { s.machine = 99; return false; }, nullptr);
    EXPECT_EQ(report(link, 1).machine, 12) << "closed without Set";
    setCommDialogHook(nullptr, nullptr);
}

TEST(LinkLock, EachObjectHasItsOwnNumberedLock)
{
    CQWViaDev first;
    CQWViaDev second;
    const auto number = [](const std::string &name) { return std::stoi(name.substr(name.find('-') + 1)); };
    EXPECT_EQ(first.lockName().rfind("mutx_ONDRASIL-", 0), 0u);
    EXPECT_EQ(number(second.lockName()), number(first.lockName()) + 1);
}
