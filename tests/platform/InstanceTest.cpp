// One running instance per user and program name.
#include "platform/Instance.h"

#include <gtest/gtest.h>

#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"

TEST(Instance, TheSecondClaimIsRefusedWhileTheFirstHoldsAndTakenOnceItIsGone)
{
    TempDir dir;
    ScopedVariable runtime{"XDG_RUNTIME_DIR", dir.Path()};  // read on Linux only
    // The address of a local variable makes a clash with another run's claim unlikely, though not
    // impossible.
    const std::string name = "quillbox-instance-test-" + std::to_string(reinterpret_cast<std::uintptr_t>(&dir));
    std::unique_ptr<platform::InstanceLock> first = platform::ClaimInstance(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(platform::ClaimInstance(name), nullptr);
    EXPECT_NE(platform::ClaimInstance(name + "-renamed"), nullptr) << "a renamed copy is another program";
    // Destroying the lock object gives the name up. The claims inside the expectations are
    // temporaries, released when their statement ends.
    first.reset();
    EXPECT_NE(platform::ClaimInstance(name), nullptr);
}
