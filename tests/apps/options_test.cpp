/*
 * Passes argument lists to ParseOptions along with the names of the programs that may be run, and
 * checks both outcomes. Accepted arguments come back as filled options; a refusal leaves the
 * options empty and puts its reason in error.
 */
#include "apps/rixo/options.h"

#include <gtest/gtest.h>

namespace rixo {
namespace {

const std::vector<std::string> kPrograms{"PRAVEN", "TIVORA"};

TEST(HostOptions, ReadsEveryOptionInOrder) {
  // The drive letter and the variable's name are given in lower case and come back in upper case,
  // while values and run lines stay as typed. "PATH=" is accepted with an empty value.
  const ParseResult r = ParseOptions({"--drive", "d=/tmp/work", "--env", "rixo=D:\\RIXO", "--env", "PATH=",
                                      "--no-cas", "--ems", "--run", "tivora /NOEMS", "--run", "praven d:\\work"},
                                     kPrograms);
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->drives.at('D'), "/tmp/work");
  ASSERT_EQ(r.options->environment.size(), 2u);
  EXPECT_EQ(r.options->environment[0], (std::pair<std::string, std::string>{"RIXO", "D:\\RIXO"}));
  EXPECT_EQ(r.options->environment[1].second, "");
  EXPECT_TRUE(r.options->noCas);
  EXPECT_TRUE(r.options->ems);
  EXPECT_FALSE(r.options->noEnvironment);
  EXPECT_EQ(r.options->runs, (std::vector<std::string>{"tivora /NOEMS", "praven d:\\work"}));
}

TEST(HostOptions, RefusesWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // "D=" has its letter but no folder, and "D" has no equals sign, so each gets its own message.
  // EDLIN is refused because kPrograms lacks it.
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option: --frobnicate"},
      {{"frobnicate"}, "unknown command: frobnicate (rixo --help lists the commands)"},
      {{"--drive", "D="}, "--drive D= names no folder"},
      {{"--drive", "D"}, "--drive takes X=DIR, a drive letter and a folder: D"},
      {{"--drive"}, "--drive needs a value"},
      {{"--run", "EDLIN"}, "unknown program: EDLIN"},
      {{"--run", "  "}, "--run names no program"},
      {{"--env", "=X"}, "--env takes NAME=VALUE: =X"},
  };
  for (const Case& c : cases) {
    const ParseResult r = ParseOptions(c.args, kPrograms);
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace rixo
