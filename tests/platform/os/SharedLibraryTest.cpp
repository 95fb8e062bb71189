#include <dlfcn.h>
#include <gtest/gtest.h>

#include <utility>

#include "platform/os/SharedLibrary.h"

namespace {

using Platform::Os::SharedLibrary;

TEST(SharedLibraryTest, LoadsByNameAndCallsAnExportedFunction) {
    SharedLibrary library;
    ASSERT_TRUE(library.open("libm.so.6")) << library.error();
    auto cosine = library.function<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr) << library.error();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_NE(library.filePath().find("libm"), std::string::npos) << library.filePath();
}

TEST(SharedLibraryTest, FailuresLeaveItEmptyWithTheLoadersText) {
    SharedLibrary library;
    EXPECT_FALSE(library.open("/nonexistent/folder/plugin.so"));
    EXPECT_FALSE(library.isOpen());
    EXPECT_NE(library.error().find("/nonexistent/folder/plugin.so"), std::string::npos) << library.error();
    EXPECT_EQ(library.symbol("cos"), nullptr);
    EXPECT_FALSE(library.open(""));
    EXPECT_FALSE(library.open(std::string("libm.so.6\0x", 11)));

    ASSERT_TRUE(library.open("libm.so.6"));
    EXPECT_EQ(library.symbol("no_such_symbol_here"), nullptr);
    EXPECT_NE(library.error().find("no_such_symbol_here"), std::string::npos) << library.error();
    EXPECT_TRUE(library.isOpen());
}

// A name is the library's export only when the library itself defines it: the Lua runtime links the C
// library, whose functions the loader would otherwise hand out under the runtime's handle.
TEST(SharedLibraryTest, ANameOnlyADependencyDefinesIsNoExport) {
    SharedLibrary lua;
    ASSERT_TRUE(lua.open("liblua5.1.so.0")) << lua.error();
    EXPECT_NE(lua.symbol("lua_gettop"), nullptr) << lua.error();
    EXPECT_EQ(lua.symbol("malloc"), nullptr);
    EXPECT_NE(lua.error().find("malloc"), std::string::npos) << lua.error();
    EXPECT_TRUE(lua.isOpen());
}

// An unload the loader refuses (here: a handle someone else already closed) is told with the loader's text,
// and the object is empty afterwards all the same.
TEST(SharedLibraryTest, ARefusedUnloadIsToldWithTheLoadersText) {
    SharedLibrary library;
    ASSERT_TRUE(library.open("libm.so.6")) << library.error();
    EXPECT_TRUE(library.close());
    EXPECT_TRUE(library.close());  // nothing open: nothing to refuse

    ASSERT_TRUE(library.open("libm.so.6")) << library.error();
    // The program itself links the library, so it stays mapped after this foreign close.
    ASSERT_EQ(dlclose(library.handle()), 0);
    EXPECT_FALSE(library.close());
    EXPECT_FALSE(library.isOpen());
    EXPECT_NE(library.error().find("not open"), std::string::npos) << library.error();
}

TEST(SharedLibraryTest, MovingHandsTheLibraryOver) {
    SharedLibrary first;
    ASSERT_TRUE(first.open("libm.so.6"));
    void* handle = first.handle();
    SharedLibrary second(std::move(first));
    EXPECT_FALSE(first.isOpen());
    EXPECT_EQ(second.handle(), handle);
    SharedLibrary third;
    third = std::move(second);
    EXPECT_EQ(third.handle(), handle);
    EXPECT_NE(third.symbol("sin"), nullptr);
}

// Both Lua runtimes export the same C names; loaded locally each keeps its own.
TEST(SharedLibraryTest, TwoLibrariesWithTheSameNamesStayApart) {
    SharedLibrary lua;
    SharedLibrary luaJit;
    ASSERT_TRUE(lua.open("liblua5.1.so.0")) << lua.error();
    ASSERT_TRUE(luaJit.open("libluajit-5.1.so.2")) << luaJit.error();
    void* plain = lua.symbol("lua_gettop");
    void* jit = luaJit.symbol("lua_gettop");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(jit, nullptr);
    EXPECT_NE(plain, jit);
    EXPECT_NE(luaJit.symbol("luaJIT_setmode"), nullptr);
    EXPECT_EQ(lua.symbol("luaJIT_setmode"), nullptr);
}

}  // namespace
