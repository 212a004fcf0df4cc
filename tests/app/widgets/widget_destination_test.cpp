// SPDX-License-Identifier: MIT
#include "app/widgets/widget_destination.h"

#include <gtest/gtest.h>

#include <vector>

namespace nimbo {
namespace {

using Links = std::vector<std::string>;

TEST(WidgetDestination, EachHostHasItsDestinationAndTab) {
  EXPECT_EQ(widgetDestination("nimbo://resources"), WidgetDestination::resources);
  EXPECT_EQ(widgetDestination("nimbo://awake"), WidgetDestination::awake);
  EXPECT_EQ(widgetDestination("nimbo://usage"), WidgetDestination::usage);
  EXPECT_EQ(tabFor(WidgetDestination::resources), DashboardTab::memory);
  EXPECT_EQ(tabFor(WidgetDestination::awake), DashboardTab::awake);
  EXPECT_EQ(tabFor(WidgetDestination::usage), DashboardTab::ai);
}

TEST(WidgetDestination, RawValuesAreTheHosts) {
  for (const auto destination : kAllWidgetDestinations) {
    EXPECT_EQ(widgetDestination("nimbo://" + std::string(rawValue(destination))), destination);
  }
}

TEST(WidgetDestination, CaseOfLettersDoesNotMatter) {
  EXPECT_EQ(widgetDestination("NIMBO://Awake/"), WidgetDestination::awake);
  EXPECT_EQ(widgetDestination("nImBo://rEsOuRcEs"), WidgetDestination::resources);
}

TEST(WidgetDestination, PathMayBeASlash) { EXPECT_EQ(widgetDestination("nimbo://usage/"), WidgetDestination::usage); }

TEST(WidgetDestination, EmptyPortIsNoPort) {
  EXPECT_EQ(widgetDestination("nimbo://usage:"), WidgetDestination::usage);
  EXPECT_EQ(widgetDestination("nimbo://usage:/"), WidgetDestination::usage);
}

TEST(WidgetDestination, EveryOtherLinkHasNone) {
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
  for (const auto& link : links) EXPECT_EQ(widgetDestination(link), std::nullopt) << link;
}

TEST(WidgetDestination, HostTakesNoLetterThatAnotherLocaleWouldFold) {
  // U+212A, the Kelvin sign, is a "k" to Unicode's case folding.
  EXPECT_EQ(widgetDestination("nimbo://awa\u212Ae"), std::nullopt);
}

TEST(WidgetDestination, LongLinkIsNoTrouble) {
  EXPECT_EQ(widgetDestination("nimbo://usage/" + std::string(1 << 20, '/')), std::nullopt);
}

TEST(WidgetDestination, LastLinkThatHasOneCounts) {
  EXPECT_EQ(lastWidgetDestination(Links{"nimbo://usage", "nimbo://awake", "nimbo://elsewhere", "http://usage"}),
            WidgetDestination::awake);
  EXPECT_EQ(lastWidgetDestination(Links{"nimbo://awake", "nimbo://usage"}), WidgetDestination::usage);
}

TEST(WidgetDestination, LinksWithoutAnyHaveNone) {
  EXPECT_EQ(lastWidgetDestination(Links{}), std::nullopt);
  EXPECT_EQ(lastWidgetDestination(Links{"nimbo://memory", ""}), std::nullopt);
}

}  // namespace
}  // namespace nimbo
