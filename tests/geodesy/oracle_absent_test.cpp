// Stands in for the reference comparison where no reference library exists
// for the target (cross builds): the comparison runs in the native build.
#include <gtest/gtest.h>

TEST(GeodesyOracle, ComparedInTheNativeBuildOnly) {
  GTEST_SKIP() << "no reference geodesy library for this target; the oracle comparison runs in the "
                  "native Linux build";
}
