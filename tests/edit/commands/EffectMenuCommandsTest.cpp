// The effect registry's menu entries reach the edit commands only while the edit service exists: adding an
// object of an effect and setting an effect before another one of the object, each as one undo step.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "edit/EditTestSupport.h"
#include "effect/EffectMenuDefine.h"

namespace {

using Commands = Effect::EffectMenuDefine;

TEST(EffectMenuCommands, InstalledWhileTheEditServiceExists) {
    EditTest::TestRegistry registry;
    {
        EditTest::Services services;
        ASSERT_TRUE(Commands::editCommands().createObject);
        ASSERT_TRUE(Commands::editCommands().setEffect);
        ASSERT_TRUE(Commands::editCommands().loadObjectAlias);
        ASSERT_TRUE(Commands::editCommands().loadEffectAlias);

        std::shared_ptr<Edit::Object> created;
        const std::string before = EditTest::serialize(services.scene());
        Commands::editCommands().createObject(L"図形", 0, 10,
                                              [&](const std::shared_ptr<Edit::Object>& object) { created = object; });
        ASSERT_TRUE(created);
        EXPECT_EQ(created->layer, 0);
        EXPECT_EQ(created->start, 10);
        EXPECT_EQ(services.scene().getLayerLane(0).findObject(10), created);
        const std::string afterCreate = EditTest::serialize(services.scene());

        // The menu names the effect to stand before by address; the filter lands right before it.
        Effect::EffectBase* output = created->effects.at(1).get();
        Commands::editCommands().setEffect(created, L"ぼかし", output, false);
        ASSERT_EQ(created->effects.size(), 3u);
        EXPECT_EQ(std::wstring(created->effects[2]->name), L"ぼかし");

        services.undo().undo();
        EXPECT_EQ(EditTest::serialize(services.scene()), afterCreate);
        services.undo().undo();
        EXPECT_EQ(EditTest::serialize(services.scene()), before);
    }
    EXPECT_FALSE(Commands::editCommands().createObject);
    EXPECT_FALSE(Commands::editCommands().loadEffectAlias);
}

}  // namespace
