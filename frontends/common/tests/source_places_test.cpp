// The source browser puts a folder typed outside its place under the
// innermost place that holds it.
#include "frontends/common/source_folder.h"

#include <gtest/gtest.h>

TEST(SourcePlaces, AFolderGoesUnderTheInnermostPlaceThatHoldsIt) {
  const std::vector<QString> places = {"/", "/home/ann", "/home/ann/Music", "/home/annie"};
  const struct {
    const char* folder;
    int place;
  } cases[] = {
      {"/home/ann/Music/Live", 2},
      {"/home/ann/Musical", 1},  // a name that only begins like a place is not in it
      {"/home/annie", 3},
      {"/home/ann", 1},
      {"/etc", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(frontends::innermostPlaceHolding(places, c.folder), c.place) << c.folder;
  EXPECT_EQ(frontends::innermostPlaceHolding({"/media/disc"}, "/home"), -1);
}
