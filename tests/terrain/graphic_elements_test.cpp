/*
 * Checks that the table of graphic elements refuses a size above its limit and that clearing it
 * also releases the picture bytes its elements refer to.
 */
#include "terrain/graphic_elements.h"

#include <gtest/gtest.h>

namespace {

TEST(GraphicElementsTest, TableHoldsAtMost30000Elements) {
    EXPECT_FALSE(AllocateGraphicElements(30001));
    // The refused request leaves a capacity of 0, not one cut down to the limit.
    EXPECT_EQ(MaxElementiGraf, 0);
    ASSERT_TRUE(AllocateGraphicElements(30000));
    EXPECT_EQ(MaxElementiGraf, 30000);
    EXPECT_EQ(ArrElemGraf[29999] - ArrElemGraf[0], 29999);  // one block, in order
    ASSERT_TRUE(AllocateGraphicElements(50));
}

TEST(GraphicElementsTest, ClearingReleasesThePictures) {
    ASSERT_TRUE(AllocateGraphicElements(10));
    ElemGrafT& e = *ArrElemGraf[0];
    e = ElemGrafT{};
    e.tipo = kElemPict;
    e.pict.pict = NewPictureHandle({1, 2, 3});
    // Copied out beforehand, because the element may no longer hold it after the clearing.
    const uint32_t handle = e.pict.pict;
    ElemGrafT& t = *ArrElemGraf[1];
    t = ElemGrafT{};
    t.tipo = kElemTesto;
    IndElemGraf = 2;
    ASSERT_NE(PictureBytes(handle), nullptr);
    EXPECT_EQ(PictureBytes(handle)->size(), 3u);
    ClearGraphicElements();
    EXPECT_EQ(IndElemGraf, 0);
    EXPECT_EQ(PictureBytes(handle), nullptr);
}

}  // namespace
