// SPDX-License-Identifier: GPL-2.0-or-later
// The time-stretch settings and program files through the window: what typed tempo, semitone and cents texts
// become, the process switch rewriting the edit set's selections and converting their samples (Control or
// the right button for the finer engine), and loading and saving programs through the host's file selector,
// cancelled, refused or failing included.
#include "editor/EditorFixture.h"

#include "editor/controls/FileChooser.h"
#include "record/ProgramFile.h"
#include "toolkit/CTextEdit.h"

#include <fstream>
#include <iterator>

namespace kuvaro::test {

class EditorSettings : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        open();
        click(layout::kTagExpandBar);
        click(layout::kTagFollow);
    }
    // Types `text` into a field and ends the edit with Enter; gives the text the field keeps.
    std::string typeInto(int tag, const char* text) {
        auto* field = view<CTextEdit>(tag);
        input().click(centre(field));
        input().keyVirtual(VKEY_BACK); // the click selected the whole text
        input().type(text);
        input().keyVirtual(VKEY_RETURN);
        run();
        return field->getTextPointer();
    }
    // The user bank's first three slots filled from "bass / Lines" by double-clicks on its rows 0, 1, 0.
    void fillThreeUserSlots() {
        for (int row : {0, 0}) {
            input().doubleClick(cellPoint(layout::kTagContentList, row));
            run();
        }
        for (int row : {0, 1}) {
            input().doubleClick(cellPoint(layout::kTagSampleList, row));
            run();
        }
        input().doubleClick(cellPoint(layout::kTagSampleList, 0));
        run();
    }
    std::int32_t loadedLength(int slot) const {
        const LoadedSample* sample =
            plugin->instrument().content().samples().findLoadedSample(selection(slot));
        return sample && sample->data ? sample->header.length : -1;
    }
    std::vector<unsigned char> programBytes() const {
        std::vector<unsigned char> bytes(sizeof(Program));
        std::memcpy(bytes.data(), &plugin->instrument().program(), sizeof(Program));
        return bytes;
    }
};

TEST_F(EditorSettings, TypedTextsBecomeNumbersWithinTheFieldsRanges) {
    struct Case {
        int tag;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {layout::kTagTempo, "98.5", "98.50"},
        {layout::kTagTempo, "98,5", "98.50"},      // a decimal comma
        {layout::kTagTempo, "128bpm", "128.00"},   // what follows the number is ignored
        {layout::kTagTempo, "", "60.00"},          // no number counts as 0, limited to 60
        {layout::kTagTempo, "nan", "60.00"},       // not a number either
        {layout::kTagTempo, "-140", "60.00"},      //
        {layout::kTagTempo, "1e30", "240.00"},     // huge
        {layout::kTagTempo, "1e999", "240.00"},    // beyond a double
        {layout::kTagTempo, "  +75.125", "75.12"}, // blanks and a sign; halves of a cent go to even
        {layout::kTagSemitones, "7", "7"},
        {layout::kTagSemitones, "-3.9", "-3"}, // the leading digits
        {layout::kTagSemitones, "99999999999999999999", "12"},
        {layout::kTagSemitones, "-99999999999999999999", "-12"},
        {layout::kTagSemitones, "abc", "0"},
        {layout::kTagSemitones, "", "0"},
        {layout::kTagCents, "+25x", "25"},
        {layout::kTagCents, "-51", "-50"},
        {layout::kTagCents, "nan", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typeInto(c.tag, c.typed), c.kept) << "tag " << c.tag << " typed \"" << c.typed << "\"";
    }
}

TEST_F(EditorSettings, ProcessWithTwoMarksAndControlRewritesThreeSelectionsWithTheFinerEngine) {
    fillThreeUserSlots();
    ASSERT_EQ(loadedLength(24), 11025);
    clickKey(0, kLButton | kControl);
    clickKey(1, kLButton | kControl);
    clickKey(2, kLButton | kControl); // marked and selected
    ASSERT_EQ(editor->getSelectedSlot(), 26);
    typeInto(layout::kTagTempo, "60");
    typeInto(layout::kTagSemitones, "2");
    typeInto(layout::kTagCents, "-10");
    click(layout::kTagFormant);
    const SlotSelection untouched = selection(27);

    click(layout::kTagProcess, kLButton | kControl);
    for (int slot : {24, 25, 26}) {
        EXPECT_EQ(selection(slot).tempo, 60.0f) << slot;
        EXPECT_EQ(selection(slot).transpose, 2) << slot;
        EXPECT_EQ(selection(slot).fineTune, -10) << slot;
        EXPECT_EQ(selection(slot).stretchMode, 3) << slot;
        EXPECT_EQ(selection(slot).inversePitch, 1) << slot;
        // Prepared again: half the tempo, twice the frames.
        EXPECT_EQ(loadedLength(slot), 22050) << slot;
    }
    EXPECT_TRUE(sameKey(selection(27), untouched));
    EXPECT_EQ(view(layout::kTagProcess)->getValue(), 0.0f);
    // The fields now show the selected slot's settings as stored.
    EXPECT_STREQ(view<CTextEdit>(layout::kTagTempo)->getTextPointer(), "60.00");

    // The right button counts as Control; a plain click chooses the faster engine.
    clickKey(0);
    typeInto(layout::kTagTempo, "240");
    click(layout::kTagProcess, kRButton);
    EXPECT_EQ(selection(24).stretchMode, 3);
    EXPECT_EQ(loadedLength(24), 5512); // 11025 / 2, the half to even
    click(layout::kTagProcess);
    EXPECT_EQ(selection(24).stretchMode, 1);
}

TEST_F(EditorSettings, ProcessNeverAsksForAConversionBeyondTheFieldsRanges) {
    fillThreeUserSlots();
    // A restored state with settings no field allows: the restore bounds the tempo (a NaN becomes 120), the
    // fields show the rest as they are, and process limits them.
    Program restored = plugin->instrument().program();
    restored.selections[24].tempo = std::nanf("");
    restored.selections[24].transpose = 2000000000;
    restored.selections[24].fineTune = -2000000000;
    plugin->setChunk(&restored, sizeof restored, false);
    editor->idle();
    clickKey(0);
    EXPECT_STREQ(view<CTextEdit>(layout::kTagTempo)->getTextPointer(), "120.00");
    EXPECT_STREQ(view<CTextEdit>(layout::kTagSemitones)->getTextPointer(), "2000000000");
    click(layout::kTagProcess);
    EXPECT_EQ(selection(24).tempo, 120.0f);
    EXPECT_EQ(selection(24).transpose, 12);
    EXPECT_EQ(selection(24).fineTune, -50);
    EXPECT_EQ(loadedLength(24), 11025); // the recording's tempo: only the pitch changes
}

TEST_F(EditorSettings, CancelledProgramDialogsChangeNothingAndReleaseTheSwitch) {
    const std::vector<unsigned char> before = programBytes();
    for (int tag : {layout::kTagLoadProgram, layout::kTagSaveProgram}) {
        click(tag);
        EXPECT_EQ(view(tag)->getValue(), 0.0f) << tag;
    }
    EXPECT_EQ(host.fileSelections, 2);
    EXPECT_EQ(programBytes(), before);
    EXPECT_TRUE(messages.empty());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        EXPECT_NE(entry.path().extension(), ".fxp") << entry.path();
    }
}

TEST_F(EditorSettings, ProgramsSaveAndLoadThroughTheHostsFileSelector) {
    fillThreeUserSlots();
    plugin->setParameter(parameterIndex(25, Cutof), 0.25f);
    host.chosenPath = folder.file("song");
    click(layout::kTagSaveProgram);
    EXPECT_EQ(host.selectTitle, "Save program");
    EXPECT_EQ(host.selectCommand, kVstFileSave);
    EXPECT_EQ(host.selectTypeName, "KUVARO programs");
    EXPECT_EQ(host.selectTypeExtension, "fxp");
    ASSERT_TRUE(std::filesystem::exists(folder.file("song.fxp")));
    EXPECT_EQ(std::filesystem::file_size(folder.file("song.fxp")), 4140u);
    const std::vector<unsigned char> saved = programBytes();

    // Changed, then loaded back: every byte as saved, and the window shows it after the next idle.
    click(layout::kTagNew);
    plugin->setParameter(parameterIndex(25, Cutof), 0.75f);
    host.chosenPath = folder.file("song.fxp");
    clickKey(1);
    click(layout::kTagLoadProgram);
    EXPECT_EQ(host.selectTitle, "Load program");
    EXPECT_EQ(host.selectCommand, kVstFileLoad);
    EXPECT_EQ(programBytes(), saved);
    editor->idle();
    EXPECT_FLOAT_EQ(view(Cutof)->getValue(), 0.25f);
    EXPECT_EQ(view(layout::kTagLoadProgram)->getValue(), 0.0f);
    EXPECT_TRUE(messages.empty());
}

TEST_F(EditorSettings, ForeignOrDamagedProgramFilesAreRefusedWithAMessage) {
    host.chosenPath = folder.file("good.fxp");
    click(layout::kTagSaveProgram);
    std::ifstream in(folder.file("good.fxp"), std::ios::binary);
    const std::vector<unsigned char> good{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(good.size(), 4140u);
    plugin->setParameter(parameterIndex(0, Volum), 0.1f);
    const std::vector<unsigned char> before = programBytes();

    std::vector<unsigned char> foreign = good;
    std::copy_n("ABCD", 4, foreign.begin() + static_cast<long>(kProgramFilePluginIdOffset));
    const std::vector<unsigned char> truncated(good.begin(), good.begin() + 2000);
    const std::vector<unsigned char> empty;
    const struct {
        const char* name;
        const std::vector<unsigned char>* bytes;
    } cases[] = {{"foreign.fxp", &foreign}, {"truncated.fxp", &truncated}, {"empty.fxp", &empty}};
    for (const auto& c : cases) {
        messages.clear();
        std::ofstream(folder.file(c.name), std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes->data()),
                   static_cast<std::streamsize>(c.bytes->size()));
        host.chosenPath = folder.file(c.name);
        click(layout::kTagLoadProgram);
        EXPECT_EQ(programBytes(), before) << c.name;
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_NE(messages[0].find(c.name), std::string::npos) << messages[0];
    }

    // A file that cannot be written is said so.
    messages.clear();
    host.chosenPath = folder.file("no/such/folder/song");
    click(layout::kTagSaveProgram);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("could not be written"), std::string::npos);
}

// A host without a file selector and no dialog program (the suite runs without a display): the editor's
// own chooser opens in the window; typed paths save and load, a damaged file is refused with a message.
TEST_F(EditorSettings, WithoutAnyFileDialogTheEditorsOwnChooserSavesAndLoads) {
    host.offersFileSelector = false;
    plugin->setParameter(parameterIndex(25, Cutof), 0.25f);
    const auto typePath = [&](const std::string& path) {
        auto* chooser = dynamic_cast<FileChooser*>(frame()->getModalView());
        ASSERT_NE(chooser, nullptr) << "no chooser in the window";
        for (std::size_t i = chooser->getTypedPath().size(); i > 0; --i) {
            input().keyVirtual(VKEY_BACK);
        }
        input().type(path.c_str());
        input().keyVirtual(VKEY_RETURN);
        run();
    };
    click(layout::kTagSaveProgram);
    EXPECT_EQ(view(layout::kTagSaveProgram)->getValue(), 0.0f);
    typePath(folder.file("song"));
    EXPECT_EQ(frame()->getModalView(), nullptr);
    ASSERT_TRUE(std::filesystem::exists(folder.file("song.fxp")));
    const std::vector<unsigned char> saved = programBytes();

    plugin->setParameter(parameterIndex(25, Cutof), 0.75f);
    click(layout::kTagLoadProgram);
    // The chooser opens where the last program went, and lists it.
    auto* chooser = dynamic_cast<FileChooser*>(frame()->getModalView());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getFolder(), folder.path().string());
    bool listed = false;
    for (const FolderEntry& e : chooser->getEntries()) {
        listed = listed || e.name == "song.fxp";
    }
    EXPECT_TRUE(listed);
    typePath(folder.file("song.fxp"));
    EXPECT_EQ(programBytes(), saved);
    EXPECT_TRUE(messages.empty());

    std::ofstream(folder.file("bad.fxp"), std::ios::binary) << "not a program";
    click(layout::kTagLoadProgram);
    typePath(folder.file("bad.fxp"));
    EXPECT_EQ(programBytes(), saved);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("bad.fxp"), std::string::npos);
    EXPECT_EQ(host.fileSelections, 0);
}

} // namespace kuvaro::test
