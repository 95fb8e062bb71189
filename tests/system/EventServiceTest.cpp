/*
 * Event commands, listener lists, hooks and worker tasks are checked through what their handlers
 * see. Commands enter as a number and an integer payload, which for some codes is a heap pointer
 * that the command takes over. Handlers write to local journals or counters, and the tests compare
 * these with the expected order. Where a command has to cross threads, a captured or real main
 * window feeds its User messages back into processEventCommandMessage. The fixture supplies a
 * service and a log capture; the last test manages the service's lifetime itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "UserMessageCapture.h"
#include "platform/ui/TestHooks.h"
#include "support/LogCapture.h"
#include "system/Clipboard.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/Singleton.h"
#include "system/SyncEvent.h"

namespace {

using namespace std::chrono_literals;
using Event::EventService;

// Usable only while a Singleton guard is alive: once the guard is gone, instance() gives null and
// this would dereference it.
EventService& service() { return *System::Singleton<EventService>::instance(); }

// A registering object, as a panel is.
struct Listener : Event::EventInstance {
    // Not owned; the journal has to outlive the listener, so tests declare it first.
    std::vector<std::string>* journal = nullptr;
    std::string name;
    Listener(std::vector<std::string>& j, std::string n) : journal(&j), name(std::move(n)) {}
    void listen(Event::EventList<>& list) {
        // The handler keeps a bare this, so its record must not stay behind when the listener
        // goes; the EventInstance destructor removes it. Calling listen twice on one list makes
        // two records.
        eventService()->addListener(list, this, [this] { journal->push_back(name); });
    }
};

class EventServiceTest : public ::testing::Test {
protected:
    // A test's own owners are destroyed when its body ends, before the fixture's members, so they
    // can still unregister from the service.
    System::Singleton<EventService> guard;
    ::Test::LogCapture log;
};

// The worker is already running when the guard has built the service; no test has to start it.
TEST_F(EventServiceTest, IsTheBoundedEventTaskWorker) {
    EXPECT_STREQ(service().name(), "EventTaskWorker");
    EXPECT_EQ(service().semaphore().max(), 16);
    EXPECT_TRUE(service().running());
}

TEST_F(EventServiceTest, RenderCommandsRaiseTheirListWithSourceAndFrame) {
    // The list letter is kept with the arguments, so one comparison shows both a wrong list and a
    // wrong source or frame.
    struct Call {
        char list;
        int source;
        int frame;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    Event::EventInstance owner;
    service().addListener(service().renderVideoHandlers, &owner, [&](int source, int frame) {
        calls.push_back({'v', source, frame});
    });
    service().addListener(service().renderAudioHandlers, &owner, [&](int source, int frame) {
        calls.push_back({'a', source, frame});
    });
    // The code selects the list and the source together, and the payload is the frame. Code 3 with
    // payload 1234, for example, must arrive at the audio list as source 2, frame 1234.
    const struct {
        std::uintptr_t code;
        Call expected;
    } cases[] = {{0, {'v', 1, 1234}}, {1, {'a', 1, 1234}}, {2, {'v', 2, 1234}}, {3, {'a', 2, 1234}}};
    for (const auto& c : cases) {
        calls.clear();
        service().processEventCommandMessage(c.code, 1234);
        // Stops the test unless exactly one handler ran, since calls[0] is read next.
        ASSERT_EQ(calls.size(), 1u) << c.code;
        EXPECT_EQ(calls[0], c.expected) << c.code;
    }
    calls.clear();
    service().processEventCommandMessage(0, -1);  // frame numbers travel with their sign
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].frame, -1);
}

TEST_F(EventServiceTest, WaveformCommandRaisesTheWaveformList) {
    std::vector<std::string> journal;
    Listener lane(journal, "lane");
    lane.listen(service().updateWaveformHandlers);
    // Code 4 raises a list whose handlers take no arguments, so the payload has nowhere to go.
    service().processEventCommandMessage(4, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"lane"}));
}

TEST_F(EventServiceTest, HookCommandsReachTheirReceiverWithThePayload) {
    std::vector<std::pair<std::string, std::intptr_t>> calls;
    Event::EventInstance owner;
    // The inner lambda copies the name pointer, not its characters. That holds because the names
    // are string literals.
    auto record = [&](const char* name) {
        return [&calls, name](std::intptr_t payload) { calls.emplace_back(name, payload); };
    };
    // Hooks without a parameter record a payload of 0, so both kinds of hook fit the same table.
    auto recordPlain = [&](const char* name) { return [&calls, name] { calls.emplace_back(name, 0); }; };
    EventService& s = service();
    s.setCommandHook(s.callEditSectionHook, &owner, record("editSection"));
    s.setCommandHook(s.callEditSectionWithParamHook, &owner, record("editSectionParam"));
    // Registered, but the table has no row for code 11: its payload must be a real heap image,
    // because the command frees it.
    s.setCommandHook(s.setClipboardImageHook, &owner, record("clipboardImage"));
    s.setCommandHook(s.updateLayoutHook, &owner, recordPlain("layout"));
    s.setCommandHook(s.outputFileEndHook, &owner, recordPlain("outputEnd"));
    s.setCommandHook(s.applicationRestartHook, &owner, recordPlain("restart"));
    // The payloads of codes 5 and 6 are plain numbers here. They are passed through unread, so
    // they need not point to anything.
    const struct {
        std::uintptr_t code;
        std::intptr_t payload;
        const char* receiver;
        std::intptr_t received;
    } cases[] = {
        {5, 0x1000, "editSection", 0x1000},
        {6, 0x2000, "editSectionParam", 0x2000},
        {10, 0, "layout", 0},
        {12, 0, "outputEnd", 0},
        {13, 0, "restart", 0},
    };
    for (const auto& c : cases) {
        calls.clear();
        s.processEventCommandMessage(c.code, c.payload);
        ASSERT_EQ(calls.size(), 1u) << c.code;
        EXPECT_EQ(calls[0].first, c.receiver) << c.code;
        EXPECT_EQ(calls[0].second, c.received) << c.code;
    }
    // Without receivers (the owner is gone) the commands do nothing.
    s.unregisterInstance(&owner);
    calls.clear();
    for (const auto& c : cases) s.processEventCommandMessage(c.code, c.payload);
    EXPECT_TRUE(calls.empty());
    // A known command without a receiver is silent, unlike an unknown code, which leaves a
    // warning.
    EXPECT_TRUE(log.entries().empty());
}

// The clipboard image is the message's: the receiver sees it while it runs, and it is freed afterwards
// whether or not anyone receives it (a leak or a double free shows under the sanitizers).
TEST_F(EventServiceTest, ClipboardImageIsOwnedByTheMessageOnEveryPath) {
    EventService& s = service();
    const auto make = [] {
        // Two pixels of four bytes in one row give a row pitch of 8, the number of bytes listed.
        auto* image = new System::OwnedClipboardImage{2, 1, 8, System::Clipboard::formatBGRX, {1, 2, 3, 4, 5, 6, 7, 8}};
        // The integer carries ownership with it: the test never deletes the image, the command
        // does.
        return reinterpret_cast<std::intptr_t>(image);
    };
    Event::EventInstance owner;
    std::vector<std::uint8_t> seen;
    std::int32_t width = 0;
    s.setCommandHook(s.setClipboardImageHook, &owner, [&](std::intptr_t payload) {
        const auto& image = *reinterpret_cast<const System::ClipboardImage*>(payload);
        width = image.width;
        // Copied inside the handler because the image is freed once the command has finished. The
        // range is pitch times height, 8 * 1 = 8 bytes.
        seen.assign(image.pixels, image.pixels + image.rowPitch * image.height);
    });
    s.processEventCommandMessage(11, make());
    EXPECT_EQ(width, 2);
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    s.unregisterInstance(&owner);
    s.processEventCommandMessage(11, make());  // no receiver: freed all the same
    s.processEventCommandMessage(11, 0);       // nothing to free
}

TEST_F(EventServiceTest, WorkerExceptionIsThrownAgainOnTheMainThread) {
    // Allocated with new because command 7 takes over the object; the test must not delete it as
    // well.
    auto* payload = new System::Exception::Error("[Render] device lost");
    try {
        service().processEventCommandMessage(7, reinterpret_cast<std::intptr_t>(payload));
        // Reached only if the command returns normally instead of throwing the payload's error.
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "[Render] device lost");
    }
}

TEST_F(EventServiceTest, WorkerTaskExceptionLeavesTheMessageLoop) {
    ::Test::UserMessageCapture mainWindow(
        [](std::uintptr_t code, std::intptr_t payload) { service().processEventCommandMessage(code, payload); });
    // Thrown on the worker thread, where no test code could catch it. It has to travel as a
    // message to the captured window and leave from there, through the pump, into the catch below.
    service().postUntagged([] { throw std::runtime_error("out of memory in task"); });
    try {
        // The condition is never true, so the pump ends only by the exception or after the five
        // seconds.
        mainWindow.pumpUntil([] { return false; }, 5s);
        FAIL() << "the exception did not reach the loop";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "out of memory in task");
    }
}

TEST_F(EventServiceTest, ExceptionAndErrorDialogsGetTheTextUnchanged) {
    Event::EventInstance owner;
    std::vector<std::string> exceptions;
    std::vector<std::wstring> errors;
    // With a hook set, the text goes to the hook; DialogTextsWithoutADialogAreLoggedNotLost covers
    // the same two codes without one.
    service().setCommandHook(service().showExceptionHook, &owner,
                             [&](const std::exception& e) { exceptions.push_back(e.what()); });
    service().setCommandHook(service().showErrorHook, &owner, [&](const std::wstring& t) { errors.push_back(t); });
    service().processEventCommandMessage(8, reinterpret_cast<std::intptr_t>(new System::Exception::Error("bad file")));
    // Full of format marks on purpose: if the text were used as a format string anywhere on its
    // way, it would not come back unchanged.
    const std::wstring percent = L"100% of %s failed: %d%%";
    // The string is a heap copy that the command takes over, so the local one stays available for
    // the comparison.
    service().processEventCommandMessage(9, reinterpret_cast<std::intptr_t>(new std::wstring(percent)));
    EXPECT_EQ(exceptions, (std::vector<std::string>{"bad file"}));
    EXPECT_EQ(errors, (std::vector<std::wstring>{percent}));
}

TEST_F(EventServiceTest, FailingCommandIsShownAndTheEditorGoesOn) {
    // Drops message boxes recorded earlier, so that the two counted below come from this test.
    Platform::Ui::Testing::reset();
    ::Test::UserMessageCapture mainWindow(
        [](std::uintptr_t code, std::intptr_t payload) { service().processEventCommandMessage(code, payload); });
    Event::EventInstance panel;
    std::vector<int> frames;
    service().addListener(service().renderVideoHandlers, &panel, [&](int, int frame) {
        // Thrown before the push, so frames lists only those that were handled to the end.
        if (frame == 3) throw System::Exception::Error("[Render] frame 3 unreadable");
        frames.push_back(frame);
    });
    // The text of bad_alloc is chosen by the standard library, which is why the second box is
    // checked for the place it names and not for its whole text.
    service().setCommandHook(service().outputFileEndHook, &panel, [] { throw std::bad_alloc(); });
    // Posted from another thread, as the preview's render callback and the export worker do.
    std::thread poster([] {
        Event::postEventCommand(Event::EventCommandType::RenderVideoEdit, 3);
        Event::postEventCommand(Event::EventCommandType::OutputFileEnd);
        Event::postEventCommand(Event::EventCommandType::RenderVideoEdit, 4);
    });
    // Joining before the pump puts all three commands in the queue in a fixed order: frame 3,
    // output end, frame 4.
    poster.join();
    // Frame 4 was posted last, so once it has arrived both failing commands are already behind it.
    EXPECT_TRUE(mainWindow.pumpUntil([&] { return !frames.empty(); }, 20s));
    // Frame 4 arriving shows that neither failure stopped the loop or removed the panel's handler.
    EXPECT_EQ(frames, (std::vector<int>{4}));
    const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
    // One box for each failing command, in posting order; the indexes below depend on it.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].request.text, L"[Render] frame 3 unreadable");
    EXPECT_NE(boxes[1].request.text.find(L"Dialog::runUserCommand"), std::wstring::npos);
    for (const auto& box : boxes) EXPECT_EQ(box.request.caption, L"Mobrix Tavlek2 [2.0beta38] : Application Exception");
    Platform::Ui::Testing::reset();
}

TEST_F(EventServiceTest, DialogTextsWithoutADialogAreLoggedNotLost) {
    // No hook is set for codes 8 and 9, so their texts go to the log as errors. The wide text is
    // logged with its percent sign intact.
    service().processEventCommandMessage(8, reinterpret_cast<std::intptr_t>(new System::Exception::Error("bad file")));
    service().processEventCommandMessage(9, reinterpret_cast<std::intptr_t>(new std::wstring(L"50% done")));
    const auto errors = log.ofType("ERROR");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].message, "bad file");
    EXPECT_EQ(errors[1].message, "50% done");
}

// The main window is closed while a worker's commands are still queued: they reach no window, yet what they
// own is freed (a leak shows under the sanitizers) and the dialog texts are logged, not lost.
TEST_F(EventServiceTest, CommandsQueuedWhenTheMainWindowGoesReleaseTheirPayloads) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    int handled = 0;
    const Platform::Ui::WindowHandle window =
        Platform::Ui::createWindow(Platform::Ui::WindowOptions{},
                                   [&handled](Platform::Ui::WindowHandle w, Platform::Ui::Message message,
                                              std::uintptr_t wParam, std::intptr_t lParam) -> std::intptr_t {
                                       // Only User messages carry commands, with the code in
                                       // wParam and the payload in lParam; the rest gets the
                                       // default handling.
                                       if (message != Platform::Ui::Message::User)
                                           return Platform::Ui::defaultWindowProc(w, message, wParam, lParam);
                                       // Counts the commands that reach the window. It has to stay
                                       // 0, because the window is destroyed before messages are
                                       // processed.
                                       ++handled;
                                       service().processEventCommandMessage(wParam, lParam);
                                       return 0;
                                   });
    ASSERT_NE(window, 0u);
    // Posted commands go to the main window, so this must be set before the worker starts posting.
    Platform::Ui::setMainWindow(window);
    // The main thread only waits in join and processes nothing, so the five posts are accepted and
    // stay queued.
    std::thread worker([] {
        EXPECT_TRUE(
            Event::postExceptionCommand(Event::EventCommandType::ShowException, std::runtime_error("export stopped")));
        EXPECT_TRUE(Event::postErrorCommand(L"100% of %s unreadable"));
        EXPECT_TRUE(
            Event::postExceptionCommand(Event::EventCommandType::WorkerException, std::runtime_error("task failed")));
        EXPECT_TRUE(Event::postClipboardImageCommand(
            System::OwnedClipboardImage{1, 1, 4, System::Clipboard::formatBGRX, {1, 2, 3, 4}}));
        EXPECT_TRUE(Event::postEventCommand(Event::EventCommandType::UpdateWaveform));
    });
    worker.join();
    // Destroyed with the five commands still waiting; this is the point at which their payloads
    // have to be released.
    Platform::Ui::destroyWindow(window);
    EXPECT_FALSE(Event::postErrorCommand(L"after the window"));  // refused: still the caller's, freed there
    // Gives any command left in the queue a chance to be delivered, so that the zero count below
    // means something.
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(handled, 0);
    const auto errors = log.ofType("ERROR");
    // Of the five commands only the two that would have shown a dialog leave a line. The worker
    // exception, the image, the waveform update and the refused post add no error.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].place, "Dialog::postException");
    // The logged message is a fixed first line, a line break and then the original text.
    EXPECT_EQ(errors[0].message, "show exception dialog.\nexport stopped");
    EXPECT_EQ(errors[1].place, "Dialog::postError");
    EXPECT_EQ(errors[1].message, "show error dialog.\n100% of %s unreadable");
}

TEST_F(EventServiceTest, HistogramCommandOnlyUpdatesAShownPanel) {
    Event::EventInstance panel;
    bool visible = false;
    int updates = 0;
    // With neither hook set the command has nobody to ask and nothing to update, and must simply
    // return.
    service().processEventCommandMessage(14, 0);  // no panel yet
    // Visibility is asked when the command runs, not stored when the hook is set, so changing the
    // local variable is enough to switch the outcome.
    service().setCommandHook(service().histogramVisibleHook, &panel, [&] { return visible; });
    service().setCommandHook(service().histogramUpdateHook, &panel, [&] { ++updates; });
    service().processEventCommandMessage(14, 0);
    EXPECT_EQ(updates, 0);
    visible = true;
    service().processEventCommandMessage(14, 0);
    EXPECT_EQ(updates, 1);
}

TEST_F(EventServiceTest, UnknownCommandOnlyWarns) {
    std::vector<std::string> journal;
    Listener everywhere(journal, "x");
    // Listens on two lists, so a code sent to either of them by mistake would show in the journal.
    for (auto* list : {&service().updateWaveformHandlers, &service().updateLayerHandlers}) everywhere.listen(*list);
    service().processEventCommandMessage(99, 0x55);
    // 15 directly follows 14, the highest code these tests see handled, so it checks the upper
    // edge as 99 checks a distant value.
    service().processEventCommandMessage(15, 0);
    EXPECT_TRUE(journal.empty());
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].place, "Event::EventService::processEventCommandMessage");
    EXPECT_EQ(warnings[0].message, "unknown EventCommandType.");
    // Nothing else may be logged: the two warnings are the whole log.
    EXPECT_EQ(log.entries().size(), 2u);
}

TEST_F(EventServiceTest, NewerTaskOfTheSameCodeReplacesTheQueuedOne) {
    ::Test::UserMessageCapture mainWindow;
    std::atomic<int> firstRan{0}, secondRan{0};
    // Started tells the test that the worker is busy, and gate holds it there while the queue is
    // filled.
    Sync::Event started, gate;
    service().postUntagged([&] {
        started.set();
        gate.wait();
    });
    // From here on the worker sits inside the first task, so both tasks posted next are sure to be
    // waiting in the queue together.
    ASSERT_TRUE(started.waitFor(5000));
    service().postTask(Event::EventCommandType::UpdateHistogram, [&] { ++firstRan; });
    // Same code as the task still queued, so it takes that one's place and the first never runs.
    service().postTask(Event::EventCommandType::UpdateHistogram, [&] { ++secondRan; });
    gate.set();
    // The message with code 14 is posted for the tagged task, so its arrival shows that the task
    // is through.
    ASSERT_TRUE(mainWindow.pumpUntil([&] { return mainWindow.count(14) > 0; }));
    // Pumps a little longer, so that a second message from the replaced task would be noticed.
    mainWindow.pumpFor(50ms);
    EXPECT_EQ(firstRan, 0);
    EXPECT_EQ(secondRan, 1);
    // One message in total: the untagged blocking task posts none.
    ASSERT_EQ(mainWindow.messages().size(), 1u);
    EXPECT_EQ(mainWindow.messages()[0].code, 14u);
    EXPECT_EQ(mainWindow.messages()[0].payload, 0);
}

TEST_F(EventServiceTest, ListsKeepRegistrationOrderAndUnregisterOnlyTheOwner) {
    std::vector<std::string> journal;
    Listener a(journal, "a"), b(journal, "b"), c(journal, "c");
    a.listen(service().updateLayerHandlers);
    b.listen(service().updateLayerHandlers);
    a.listen(service().updateLayerHandlers);  // no duplicate check
    c.listen(service().updateLayerHandlers);
    b.listen(service().loadProjectHandlers);
    service().callListeners(service().updateLayerHandlers);
    // Handlers run in the order of registration, and an owner registered twice is called twice, at
    // both of its places.
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "a", "c"}));
    // One call removes both of a's records and leaves the order of the others as it was.
    service().unregisterInstance(&a);
    journal.clear();
    service().callListeners(service().updateLayerHandlers);
    service().callListeners(service().loadProjectHandlers);
    // The first b and the c come from the layer list, the last b from the project list.
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "c", "b"}));
    {
        Listener gone(journal, "gone");
        gone.listen(service().updateLayerHandlers);
    }  // its destructor removes its records
    EXPECT_EQ(service().owners(service().updateLayerHandlers), (std::vector<Event::EventInstance*>{&b, &c}));
}

TEST_F(EventServiceTest, HandlerExceptionStopsTheRaise) {
    std::vector<std::string> journal;
    Event::EventInstance owner;
    Listener after(journal, "after");
    service().addListener(service().changeFrameHandlers, &owner, [](int) { throw std::runtime_error("handler"); });
    service().addListener(service().changeFrameHandlers, &after, [&](int) { journal.push_back("after"); });
    // The exception reaches whoever raised the list, and the handlers behind the failing one are
    // skipped for that raise.
    EXPECT_THROW(service().callListeners(service().changeFrameHandlers, 10), std::runtime_error);
    EXPECT_TRUE(journal.empty());

    // Removes the throwing record, which leaves after's first record at the head of the list.
    service().unregisterInstance(&owner);
    // An empty function is accepted at registration and fails only when it is called. It now
    // stands between the two records of after.
    service().addListener(service().changeFrameHandlers, &owner, std::function<void(int)>());
    service().addListener(service().changeFrameHandlers, &after, [&](int) { journal.push_back("later"); });
    EXPECT_THROW(service().callListeners<int>(service().changeFrameHandlers, 10), std::bad_function_call);
    // The order is "after", the empty function, "later": the first runs, the second throws, the
    // third is not reached.
    EXPECT_EQ(journal, (std::vector<std::string>{"after"}));
}

TEST_F(EventServiceTest, ListChangedDuringARaise) {
    std::vector<std::string> journal;
    // Held by pointer so that a handler can destroy it in the middle of a raise.
    auto victim = std::make_unique<Listener>(journal, "victim");
    Listener adder(journal, "adder"), killer(journal, "killer");
    Listener added(journal, "added");
    auto& list = service().updateObjectHandlers;
    // Without this flag each raise would register one more record, and the second journal would
    // not be predictable.
    bool addOnce = true;
    service().addListener(list, &killer, [&](std::shared_ptr<Edit::Object>&) {
        journal.push_back("killer");
        victim.reset();  // a later record's owner is destroyed by an earlier handler
    });
    service().addListener(list, victim.get(),
                          [&journal](std::shared_ptr<Edit::Object>&) { journal.push_back("victim"); });
    service().addListener(list, &adder, [&](std::shared_ptr<Edit::Object>&) {
        journal.push_back("adder");
        if (addOnce) {
            addOnce = false;
            service().addListener(list, &added, [&](std::shared_ptr<Edit::Object>&) { journal.push_back("added"); });
        }
    });
    // Handlers take the pointer by reference, so a named variable is needed. It is empty, which is
    // fine because no handler here looks inside.
    std::shared_ptr<Edit::Object> anyObject;
    service().callListeners(list, anyObject);
    // Killer destroys victim before its turn, and the record added by adder is not part of the
    // raise already under way.
    EXPECT_EQ(journal, (std::vector<std::string>{"killer", "adder"}));
    journal.clear();
    service().callListeners(list, anyObject);
    // The next raise includes the new record, at the end of the list.
    EXPECT_EQ(journal, (std::vector<std::string>{"killer", "adder", "added"}));
}

TEST_F(EventServiceTest, HandlerMayUnregisterItsOwnOwnerWhileRunning) {
    std::vector<std::string> journal;
    auto section = std::make_unique<Listener>(journal, "section");
    // The use count tells whether the handler still exists, since the handler keeps a copy of this
    // pointer.
    auto text = std::make_shared<std::string>("still alive");
    service().addListener(service().changeSceneHandlers, section.get(), [&, text](int scene) {
        section.reset();                                         // the section removes itself from every list
        journal.push_back(*text + " " + std::to_string(scene));  // the running handler is not destroyed
    });
    service().callListeners(service().changeSceneHandlers, 3);
    EXPECT_EQ(journal, (std::vector<std::string>{"still alive 3"}));
    // Back to 1 means the handler's copy is gone: it was kept for the running call, not for good.
    EXPECT_EQ(text.use_count(), 1);  // freed once the raise ended
    service().callListeners(service().changeSceneHandlers, 4);
    // The second raise found no record, so the journal still has its single entry.
    EXPECT_EQ(journal.size(), 1u);
}

// A panel singleton that registers on two lists in its constructor.
struct RebuiltPanel : Event::EventInstance {
    // Static because Singleton builds the panel without arguments; it must be set before the
    // bookmark list is raised, since the handler reads it then.
    static inline std::vector<std::string>* journal = nullptr;
    static inline int generation = 0;
    // Numbered at construction, so a journal entry shows which panel wrote it, the old or the
    // rebuilt one.
    int mine = ++generation;
    RebuiltPanel() {
        eventService()->addListener(eventService()->updateBookmarkHandlers, this,
                                    [this] { journal->push_back("panel" + std::to_string(mine)); });
        eventService()->addListener(eventService()->changeFrameHandlers, this, [](int) {});
    }
};

TEST_F(EventServiceTest, RebuiltPanelIsRegisteredOnceAfterThoseThatStayed) {
    std::vector<std::string> journal;
    RebuiltPanel::journal = &journal;
    System::Singleton<RebuiltPanel> panel;
    Listener stayed(journal, "stayed");
    stayed.listen(service().updateBookmarkHandlers);
    // The old panel's two records go with it and the new panel's are appended, which places it
    // behind the listener that stayed.
    System::Singleton<RebuiltPanel>::recreateInstance("RebuiltPanel");
    service().callListeners(service().updateBookmarkHandlers);
    // The counter runs on across repeated runs in one process, so the name is built from its
    // current value. In a first run the guard builds panel 1 and the rebuild gives panel 2.
    EXPECT_EQ(journal, (std::vector<std::string>{"stayed", "panel" + std::to_string(RebuiltPanel::generation)}));
    // One record, not two: the old panel has left this list as well.
    EXPECT_EQ(service().owners(service().changeFrameHandlers).size(), 1u);
}

TEST_F(EventServiceTest, CommandHookGoesWithItsOwner) {
    int calls = 0;
    {
        Event::EventInstance panel;
        service().setCommandHook(service().updateLayoutHook, &panel, [&] { ++calls; });
        Event::EventInstance other;
        // Hooks are cleared by owner, so this must leave the one belonging to panel.
        service().unregisterInstance(&other);  // another owner does not clear it
        service().processEventCommandMessage(10, 0);
    }
    // The panel's scope has ended and its hook with it, so the count stays at 1.
    service().processEventCommandMessage(10, 0);
    EXPECT_EQ(calls, 1);
}

// Uses no fixture, because the service has to be released in the middle of the test.
TEST(EventServiceRelease, StopsItsWorkerBeforeTheListsGo) {
    // Each queued task holds a copy, so the use count shows whether the tasks themselves were
    // destroyed.
    auto token = std::make_shared<int>(0);
    std::atomic<bool> ranAfterRelease{false};
    std::atomic<bool> released{false};
    Sync::Event started;
    {
        System::Singleton<EventService> guard;
        service().postUntagged([&] {
            started.set();
            // Keeps the worker busy while the next three tasks are queued and the guard's scope
            // ends.
            std::this_thread::sleep_for(50ms);
        });
        ASSERT_TRUE(started.waitFor(5000));
        for (int i = 0; i < 3; ++i)
            service().postUntagged([&, token] {
                if (released) ranAfterRelease = true;
            });
    }
    // Set only after the guard is gone, so a task that ran from here on would mark
    // ranAfterRelease.
    released = true;
    EXPECT_EQ(System::Singleton<EventService>::instance(), nullptr);
    EXPECT_EQ(token.use_count(), 1);  // the queued tasks were dropped with the service
    EXPECT_FALSE(ranAfterRelease);
}

}  // namespace
