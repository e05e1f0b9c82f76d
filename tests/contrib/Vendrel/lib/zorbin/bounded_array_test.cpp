/*
 * Checks that BoundedArray values written through the non-const index operator read back through a
 * const reference, that Size reports the count given to Initialise, and that any index outside
 * 0..Size-1 ends the program with the header's assertion text.
 */
#include "zorbin/bounded_array.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(BoundedArrayTest, ElementsAreReadAndWrittenInPlace)
{
    BoundedArray<int> array;
    array.Initialise(7);
    for (int i = 0; i < 7; ++i) array[i] = i * i;
    const BoundedArray<int> &view = array;
    EXPECT_EQ(view[6], 36);
    EXPECT_EQ(array.Size(), 7u);
}

class BoundedArrayDeathTest : public FastDeathTest {};

TEST_F(BoundedArrayDeathTest, IndexOutsideFailsTheCheck)
{
    for (int index : {-1, 7, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_DEATH(
            {
                ScopedChdir inside(m_dir.Path());
                BoundedArray<char> array;
                array.Initialise(7);
                array[index] = 1;
            },
            "^Assertion failed : '_index < m_numElements && _index >= 0'\n\n.*bounded_array\\.h\n"
            "line number [0-9]+$");
    }
    // An array never initialised has no elements, so even index 0 is out of range.
    EXPECT_DEATH(
        {
            ScopedChdir inside(m_dir.Path());
            BoundedArray<char> never;
            never[0] = 1;
        },
        "_index < m_numElements");
}

}  // namespace
