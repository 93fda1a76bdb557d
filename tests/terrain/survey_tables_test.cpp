/*
 * Pins the survey tables' memory contract: field offsets in the records, capacities derived from
 * the requested sizes, limits applied to those sizes, and two ways of copying a point. The
 * allocation test replaces the global tables, so it ends by allocating a small valid set again.
 */
#include "terrain/survey_tables.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace {

// Offset of a field within a record (the point record derives from its core,
// so offsetof does not apply to it).
template <typename R, typename F>
size_t OffsetIn(const R& r, const F& field) {
    // Both references must belong to the same object, or the difference means nothing.
    return size_t(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&r));
}

TEST(SurveyTables, RecordLayoutsAreTheDocumentLayouts) {
    EXPECT_EQ(offsetof(puntotBase, nome), 24u);
    EXPECT_EQ(offsetof(puntotBase, pos), 40u);
    const puntotNew p;
    EXPECT_EQ(OffsetIn(p, p.selected), 44u);
    EXPECT_EQ(OffsetIn(p, p.colore), 46u);
    EXPECT_EQ(OffsetIn(p, p.riserva2), 52u);
    EXPECT_EQ(offsetof(TriangoloT, lavoro), 28u);
    EXPECT_EQ(offsetof(TriangoloT, facing), 36u);
    EXPECT_EQ(offsetof(TriangoloT, classe), 38u);
    EXPECT_EQ(offsetof(TriangoloT, pend), 44u);
    EXPECT_EQ(offsetof(TestoPolT, dx), 16u);
}

TEST(SurveyTables, CapacitiesHoldAWholeModel) {
    ASSERT_TRUE(AllocateSurveyTables({3000, 8000, 300}));
    EXPECT_EQ(MaxPunti, 3000);
    // A planar triangulation of n points has fewer than 2n triangles and 3n edges, so 3000 points
    // get 6010 and 9010 places.
    EXPECT_EQ(MaxTriangoli, 2 * 3000 + 10);
    EXPECT_EQ(maxsegm, 3 * 3000 + 10);
    // Records 0..3000 and the second scratch record, each its own.
    punto[3000]->x = 7.0;
    EXPECT_EQ(punto[3000], &puntoBlock[3000]);
    EXPECT_NE(puntoScratch2, punto[3000]);
    EXPECT_EQ(PuntafineSez - PuntaPolSez, kMaxRecSez);
    EXPECT_EQ(numpunti, 0);
    // A refused size also drops the earlier tables: punto is null until the next successful
    // allocation.
    EXPECT_FALSE(AllocateSurveyTables({9, 8000, 300}));
    EXPECT_EQ(punto, nullptr);
    ASSERT_TRUE(AllocateSurveyTables({100, 100, 10}));
}

TEST(SurveyTables, StartUpSizing) {
    EXPECT_EQ(ClampTableSizes(600000, 8000, 1ull << 30).maxPunti, 500000);
    EXPECT_EQ(ClampTableSizes(3000, -5, 1ull << 30).maxrecpol, 100);
    EXPECT_EQ(ClampTableSizes(3000, 900000, 1ull << 30).maxrecpol, 900000);
    EXPECT_EQ(ClampTableSizes(3000, 4000001, 1ull << 30).maxrecpol, 4000000);
    EXPECT_EQ(GraphicElementCapacity(10000000), 4716);
    EXPECT_EQ(GraphicElementCapacity(100000000), 30000);
}

TEST(SurveyTables, PointAssignmentKeepsReservedFieldsAndPad) {
    puntotNew a, b;
    // Different fill bytes in source and target show which one each byte of b came from.
    std::memset(static_cast<void*>(&a), 0x11, sizeof a);
    std::memset(static_cast<void*>(&b), 0x22, sizeof b);
    a.nome = "P7";
    a.riserva1 = 5;
    a.riserva2 = 6;
    AssignPoint(b, a);
    EXPECT_EQ(b.riserva1, 5);
    EXPECT_EQ(b.riserva2, 6);
    // The target's own fill survives, so AssignPoint does not copy the whole record.
    EXPECT_EQ(b.pad, 0x22);
    EXPECT_TRUE(b.nome == "P7");
    // A plain copy is the whole record, as the byte copies of undo and documents take it.
    puntotNew c = a, d;
    // c covers copy construction, d covers assignment.
    d = a;
    EXPECT_EQ(std::memcmp(&c, &a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&d, &a, sizeof a), 0);
    EXPECT_TRUE(std::is_trivially_copyable_v<puntotNew>);
    EXPECT_TRUE(std::is_trivially_copyable_v<puntotBase>);
}

}  // namespace
