// The service guards: one value-initialised instance per class, made by the first guard and destroyed by
// the last; a constructor that throws leaves nothing behind; a panel is rebuilt in place and shown again.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "system/Singleton.h"

namespace {

std::vector<std::string> journal;
bool failNextConstruction = false;

// No user-written default constructor: value-initialisation zeroes the object before the implicit
// constructor runs, so `counter` starts at 0 on storage that was not zero.
struct Service {
    static void* operator new(std::size_t size) {
        void* storage = ::operator new(size);
        std::memset(storage, 0xAB, size);
        return storage;
    }
    static void operator delete(void* storage) { ::operator delete(storage); }

    int counter;
    int marker = 7;
    struct Note {
        Note() {
            if (failNextConstruction) {
                failNextConstruction = false;
                throw std::runtime_error("construction failed");
            }
            journal.push_back("make");
        }
        ~Note() { journal.push_back("destroy"); }
    } note;
};

struct Panel {
    Panel() {
        // The pointer is set only once the constructor has returned.
        journal.push_back(System::Singleton<Panel>::instance() ? "make over a set pointer" : "make");
        if (failNextConstruction) {
            failNextConstruction = false;
            throw std::runtime_error("rebuild failed");
        }
    }
    ~Panel() { journal.push_back("destroy"); }
    void setVisible(bool visible) { journal.push_back(visible ? "shown" : "hidden"); }
    int generation = 0;
};

TEST(SingletonTest, GuardsShareOneInstanceAndAThrowingConstructorLeavesNothing) {
    journal.clear();
    using Guard = System::Singleton<Service>;
    failNextConstruction = true;
    EXPECT_THROW(Guard{}, std::runtime_error);
    EXPECT_EQ(Guard::instance(), nullptr);
    EXPECT_EQ(Guard::count(), 0);
    {
        Guard first;
        ASSERT_NE(Guard::instance(), nullptr);
        EXPECT_EQ(Guard::instance()->counter, 0);
        EXPECT_EQ(Guard::instance()->marker, 7);
        Service* made = Guard::instance();
        {
            Guard second;
            EXPECT_EQ(Guard::instance(), made);
            EXPECT_EQ(Guard::count(), 2);
        }
        // Only the last release destroys it.
        EXPECT_EQ(Guard::instance(), made);
        EXPECT_EQ(Guard::count(), 1);
    }
    EXPECT_EQ(Guard::instance(), nullptr);
    EXPECT_EQ(Guard::count(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"make", "destroy"}));
}

TEST(SingletonTest, RecreatingAPanelRebuildsItInPlaceOrFailsWithoutChangingAnything) {
    journal.clear();
    using Guard = System::Singleton<Panel>;
    {
        ::Test::LogCapture log;
        try {
            Guard::recreateInstance("Component::EditComponent");
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()),
                      "singleton instance not created.\n\n[Place]\n"
                      "System::Singleton<class Component::EditComponent>::recreateInstance()");
        }
        EXPECT_EQ(log.count("ERROR"), 1u);
        EXPECT_EQ(Guard::instance(), nullptr);
        EXPECT_EQ(Guard::count(), 0);
        EXPECT_TRUE(journal.empty());
    }

    Guard guard;
    Guard::instance()->generation = 1;
    Guard::recreateInstance("Panel");
    ASSERT_NE(Guard::instance(), nullptr);
    EXPECT_EQ(Guard::instance()->generation, 0);
    EXPECT_EQ(Guard::count(), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"make", "destroy", "make", "shown"}));

    // A rebuild whose constructor throws leaves no panel; the guard's release later has nothing to free.
    journal.clear();
    failNextConstruction = true;
    EXPECT_THROW(Guard::recreateInstance("Panel"), std::runtime_error);
    EXPECT_EQ(Guard::instance(), nullptr);
    EXPECT_EQ(Guard::count(), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy", "make"}));
}

}  // namespace
