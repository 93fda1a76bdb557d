/*
 * Checks that section settings and the centre of the roto-translation are carried both ways
 * between the program's globals and DocParams: ApplyDocParams writes them to the globals and
 * CurrentDocParams collects them again.
 */
#include "files/document_settings.h"

#include <gtest/gtest.h>

#include "params/roto_translation.h"
#include "params/section_settings.h"

namespace {

TEST(DocumentSettingsTest, SectionSettingsAndTheRotoTranslationCentreTravelWithTheDocument) {
    DocParams p = CurrentDocParams();
    p.oklineasez = 0;
    p.Zrifsez = 123.5;
    p.ScalaSezAlt = 4;
    p.RisolSez = 0.75;
    p.OKPendSez = 0;
    p.CentroXRotra = 5000123.25;
    p.CentroYRotra = 600456.5;
    ApplyDocParams(p);
    EXPECT_EQ(oklineasez, 0);
    EXPECT_EQ(Zrifsez, 123.5);
    EXPECT_EQ(ScalaSezAlt, 4);
    EXPECT_EQ(RisolSez, 0.75);
    EXPECT_EQ(OKPendSez, 0);
    EXPECT_EQ(CentroXRotra, 5000123.25);
    EXPECT_EQ(CentroYRotra, 600456.5);

    RisolSez = 0.25;
    CentroYRotra = 1;
    const DocParams q = CurrentDocParams();
    EXPECT_EQ(q.RisolSez, 0.25);
    EXPECT_EQ(q.CentroYRotra, 1);
    EXPECT_EQ(q.Zrifsez, 123.5);
    // The globals outlive this test, so defaults are put back for the next one.
    SectionSettingsDefaults();
    RotoTranslationDefaults();
}

}  // namespace
