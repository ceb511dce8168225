/*
 * Round-trips a demo store through its text file, checks that a file it cannot read leaves the
 * loaded store untouched, and pins down how user indexes are given out and kept in order.
 */
#include "zkwire/ZkTerminalStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace velmor::zk;

TEST(ZkTerminalStore, SavesAndLoadsEverythingItHolds)
{
    ZkTerminalStore store;
    addDemoData(store, 3, 4);
    store.userBySn(2)->privilege = 3;
    store.userBySn(2)->disabled = true;
    store.userBySn(2)->password = "99";
    // The zero byte and the byte above 127 show that template data survives the text file as
    // binary.
    store.putTemplate({1, 4, 1, Bytes{0, 1, 2, 250}});
    store.clockOffset = -3600;

    const std::string path = (std::filesystem::temp_directory_path() / "zkterm-store-test.txt").string();
    ASSERT_TRUE(store.save(path));
    ZkTerminalStore loaded;
    ASSERT_TRUE(loaded.load(path));
    EXPECT_EQ(loaded.users, store.users);
    EXPECT_EQ(loaded.templates, store.templates);
    EXPECT_EQ(loaded.attLog, store.attLog);
    EXPECT_EQ(loaded.clockOffset, -3600);

    // Overwrites the saved file, so the error must name its first line, counted from 1.
    std::ofstream(path) << "user\tnot-a-number\n";
    std::string why;
    EXPECT_FALSE(loaded.load(path, &why));
    EXPECT_NE(why.find("line 1"), std::string::npos);
    EXPECT_EQ(loaded.users, store.users); // a failed load changes nothing
    std::remove(path.c_str());
}

TEST(ZkTerminalStore, NewUsersTakeTheNextIndex)
{
    ZkTerminalStore store;
    EXPECT_EQ(store.addUser("10", "A"), 1);
    UserEntry u;
    u.sn = 9;
    u.id = "11";
    store.upsertUser(u);
    // Index 9 is the highest in use, so the next is 10; the gap from 2 to 8 is not filled.
    EXPECT_EQ(store.addUser("12", "B"), 10);
    EXPECT_EQ(store.addUser("10", "A2"), 1); // the same id keeps its index
    EXPECT_EQ(store.userBySn(1)->name, "A2");
    ASSERT_EQ(store.users.size(), 3u);
    EXPECT_EQ(store.users[1].sn, 9); // kept in index order
}
