// SPDX-License-Identifier: MIT
#include "app/launch.h"

#include <gtest/gtest.h>

#include <vector>

namespace nimbo {
namespace {

using Links = std::vector<std::string>;

TEST(WidgetLink, EachHostHasItsTab) {
  EXPECT_EQ(tabOfLink("nimbo://resources"), DashboardTab::memory);
  EXPECT_EQ(tabOfLink("nimbo://awake"), DashboardTab::awake);
  EXPECT_EQ(tabOfLink("nimbo://usage"), DashboardTab::ai);
}

TEST(WidgetLink, CaseOfLettersDoesNotMatter) {
  EXPECT_EQ(tabOfLink("NIMBO://Awake/"), DashboardTab::awake);
  EXPECT_EQ(tabOfLink("nImBo://rEsOuRcEs"), DashboardTab::memory);
}

TEST(WidgetLink, PathMayBeASlash) { EXPECT_EQ(tabOfLink("nimbo://usage/"), DashboardTab::ai); }

TEST(WidgetLink, EmptyPortIsNoPort) {
  EXPECT_EQ(tabOfLink("nimbo://usage:"), DashboardTab::ai);
  EXPECT_EQ(tabOfLink("nimbo://usage:/"), DashboardTab::ai);
}

TEST(WidgetLink, EveryOtherLinkHasNone) {
  const Links links{
      "",
      "nimbo",
      "nimbo:",
      "nimbo:/",
      "nimbo://",
      "nimbo:///",
      "nimbo:///usage",
      "nimbo:usage",
      "nimbo:/usage",
      "nimbo:////usage",
      // scheme
      "http://usage",
      "nimbos://usage",
      "xnimbo://usage",
      "://usage",
      "//usage",
      "usage",
      // host
      "nimbo://memory",
      "nimbo://usages",
      "nimbo://usag",
      "nimbo://usage.",
      "nimbo://usage.com",
      "nimbo://[::1]",
      "nimbo://us%61ge",
      "nimbo://%75sage/",
      "nimbo://usag\xC3\xA9",
      // user, password, port
      "nimbo://me@usage",
      "nimbo://me:secret@usage",
      "nimbo://@usage",
      "nimbo://:@usage",
      "nimbo://usage@",
      "nimbo://usage@usage",
      "nimbo://usage:80",
      "nimbo://usage:0/",
      "nimbo://usage::",
      // query, fragment
      "nimbo://usage?x=1",
      "nimbo://usage?",
      "nimbo://usage/?",
      "nimbo://usage#top",
      "nimbo://usage#",
      "nimbo://usage/#",
      // path
      "nimbo://usage/x",
      "nimbo://usage//",
      "nimbo://usage/.",
      "nimbo://usage/%2F",
      "nimbo://usage\\",
      // blanks and control characters
      " nimbo://usage",
      "nimbo://usage ",
      "nimbo://usage\n",
      "nimbo://usage/\n",
      "nimbo://us\tage",
      "nimbo ://usage",
      "\xEF\xBB\xBFnimbo://usage",
      std::string("nimbo://usage\0", 14),
      std::string("nimbo://usage\0/", 15),
  };
  for (const auto& link : links) EXPECT_EQ(tabOfLink(link), std::nullopt) << link;
}

TEST(WidgetLink, HostTakesNoLetterThatAnotherLocaleWouldFold) {
  // U+212A, the Kelvin sign, is a "k" to Unicode's case folding.
  EXPECT_EQ(tabOfLink("nimbo://awa\u212Ae"), std::nullopt);
}

TEST(WidgetLink, LongLinkIsNoTrouble) {
  EXPECT_EQ(tabOfLink("nimbo://usage/" + std::string(1 << 20, '/')), std::nullopt);
}

TEST(WidgetLink, LastLinkThatHasOneCounts) {
  EXPECT_EQ(tabOfLastLink(Links{"nimbo://usage", "nimbo://awake", "nimbo://elsewhere", "http://usage"}),
            DashboardTab::awake);
  EXPECT_EQ(tabOfLastLink(Links{"nimbo://awake", "nimbo://usage"}), DashboardTab::ai);
}

TEST(WidgetLink, LinksWithoutAnyHaveNone) {
  EXPECT_EQ(tabOfLastLink(Links{}), std::nullopt);
  EXPECT_EQ(tabOfLastLink(Links{"nimbo://memory", ""}), std::nullopt);
}

}  // namespace
}  // namespace nimbo
