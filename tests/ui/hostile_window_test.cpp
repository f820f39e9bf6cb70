// SPDX-License-Identifier: GPL-3.0-or-later
// A hostile file in place of either key library: "Koduj" and "Dekoduj" finish
// with the outcome of a missing library (one empty line per line, no message)
// and the window goes on working once the library is put right.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/key/code_tables.h"
#include "core/key/key.h"
#include "tests/support/hostile_files.h"
#include "tests/support/test_key.h"
#include "tests/ui/window_test_support.h"
#include "ui/memo_lines.h"
#include "ui/tform1.h"

namespace homofon {
namespace {

namespace fs = std::filesystem;
using testing::BoxCloser;
using testing::HostileCase;
using testing::TemporaryDirectory;

std::vector<Text> LinesOf(QPlainTextEdit& memo) {
  const MemoLines lines(memo);
  std::vector<Text> all;
  for (std::size_t i = 0; i < lines.Count(); ++i) all.push_back(lines.LineAt(i));
  return all;
}

TEST(HostileWindowTest, HostileLibrariesReadAsMissingAndTheWindowStaysUsable) {
  testing::TestApplication();
  Key key;
  testing::FillTestKey(key.alphabet, key.code_table);
  for (const HostileCase& hostile : testing::HostileCases()) {
    for (const std::string_view library : {kAlphabetLibraryName, kCodeLibraryName}) {
      SCOPED_TRACE(std::string(hostile.name) + " as " + std::string(library));
      const TemporaryDirectory dir;
      testing::WriteTestKey(dir.Path(), key, fs::perms(0600));
      fs::remove(dir.Path() / library);
      ASSERT_TRUE(testing::PlaceHostile(hostile.kind, dir.Path() / library));

      TForm1 window(dir.Path());
      window.show();
      BoxCloser closer;
      window.Memo1->setPlainText("abc\nxyz");
      QTest::mouseClick(window.Button1, Qt::LeftButton);
      EXPECT_EQ(LinesOf(*window.Memo2), (std::vector<Text>{U"", U""}));
      window.Memo2->setPlainText(QString::fromUcs4((key.code_table[65][1] + U"\n").data()));
      QTest::mouseClick(window.Button2, Qt::LeftButton);
      EXPECT_EQ(LinesOf(*window.Memo3), std::vector<Text>{U""});
      EXPECT_TRUE(closer.Seen().empty());

      // Put right, the library takes effect at the next "Koduj".
      fs::remove_all(dir.Path() / library);
      testing::WriteTestKey(dir.Path(), key, fs::perms(0600));
      QTest::mouseClick(window.Button1, Qt::LeftButton);
      QTest::mouseClick(window.Button2, Qt::LeftButton);
      EXPECT_EQ(LinesOf(*window.Memo3), (std::vector<Text>{U"abc", U"xyz"}));
    }
  }
}

}  // namespace
}  // namespace homofon
