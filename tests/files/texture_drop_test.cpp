/*
 * Passes picture bytes to MyInsertTexture and checks the shared texture state: a picture is stored
 * and updates the window once, while an empty one clears OKTexture and beeps once.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless_system.h"
#include "files/texture.h"
#include "terrain/view3d_services.h"

namespace {

TEST(TextureDrop, APictureBecomesTheTextureAndNothingBeeps) {
    platform::headless::System().Reset();
    View3DRecorder().Reset();
    MyInsertTexture({1, 2, 3});
    EXPECT_EQ(OKTexture, 1);
    EXPECT_EQ(thePicture, (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(View3DRecorder().aggiornaFinestra, 1);
    EXPECT_TRUE(platform::headless::System().beeps.empty());
    MyInsertTexture({});
    EXPECT_EQ(OKTexture, 0);
    EXPECT_EQ(platform::headless::System().beeps.size(), 1u);
}

}  // namespace
