#include "launch/launch_command.h"

#include <gtest/gtest.h>

namespace {

TEST(AssembleCommandLineTest, TheEnginesSettingsComeWhereItReadsThem)
{
    LaunchCommand command;
    command.mapPart = "+map \"q3dm17\" ";
    EXPECT_EQ(AssembleCommandLine(command), "+map \"q3dm17\"");

    command.basePath = "/games/quake 3";
    command.homePath = "/home/me/.q3a";
    command.mod = "osp";
    command.beforeMap = "+exec \"kro_bmap.cfg\"  ";
    command.dedicated = 2;
    command.netPort = 27961;
    command.afterMap = " ";
    command.extraArgs = "+set logfile 1";
    EXPECT_EQ(AssembleCommandLine(command), "+set fs_basepath \"/games/quake 3\" +set fs_homepath "
                                            "\"/home/me/.q3a\" +set fs_game \"osp\" "
                                            "+exec \"kro_bmap.cfg\" +set dedicated 2 +set net_port "
                                            "27961 +map \"q3dm17\" +set logfile 1");
    EXPECT_EQ(LaunchArguments(command), (std::vector<std::string>{"+set",
                                                                  "fs_basepath",
                                                                  "/games/quake 3",
                                                                  "+set",
                                                                  "fs_homepath",
                                                                  "/home/me/.q3a",
                                                                  "+set",
                                                                  "fs_game",
                                                                  "osp",
                                                                  "+exec",
                                                                  "kro_bmap.cfg",
                                                                  "+set",
                                                                  "dedicated",
                                                                  "2",
                                                                  "+set",
                                                                  "net_port",
                                                                  "27961",
                                                                  "+map",
                                                                  "q3dm17",
                                                                  "+set",
                                                                  "logfile",
                                                                  "1"}));
}

TEST(CvarsSetByTest, EverySetCommandInAnyCase)
{
    EXPECT_EQ(
        CvarsSetBy(
            "+set TimeLimit 30 +seta fraglimit 40 +SETU name x +sets a \"b c\" +exec x.cfg +set"),
        (std::set<std::string>{"timelimit", "fraglimit", "name", "a"}));
    EXPECT_EQ(CvarsSetBy("+map q3dm17 set timelimit 5 +vstr set"), std::set<std::string>{})
        << "only commands, not their words";
    EXPECT_EQ(CvarsSetBy("+set \"sv_hostname\" \"x\""), std::set<std::string>{"sv_hostname"});
}

} // namespace
