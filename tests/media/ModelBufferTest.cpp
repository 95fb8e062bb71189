// OBJ and MTL models: a table of small hand-written files with the meshes they give (fans, groups and
// materials, material lines across material files, missing normals, the adjust option, colours past
// their range) and the files that fail, including face indices that name no element (never read outside
// the lists) and a truncated file; where names in the files are looked up (also when written in
// Shift-JIS), and names that lead to no regular file (a pipe, a device); failures naming the file they
// came from; files with CR LF line ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "media/ModelBuffer.h"
#include "media/VertexList.h"
#include "support/LogCapture.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace {

using Media::ModelBuffer;

// Gives every test a folder of its own: SetUp makes it, write() puts files there, load() runs a
// model through the throwing loader, and TearDown removes the folder with everything in it.
// Material and texture files must be written before the load that names them.
class ModelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name both go into the folder's name, so two runs of the
        // program at the same time, or two tests of one run, do not overwrite each other's files.
        folder_ =
            std::filesystem::temp_directory_path() / ("mobrix-model-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Writes the bytes as given (binary mode keeps CR LF and Shift-JIS as they are) and returns
    // the wide path that the loaders take. The temporary stream closes at the end of its
    // statement, so the file is complete before a load starts. A file of the same name is
    // replaced; a subfolder in the name must exist already.
    std::wstring write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return System::utf8ToWide((folder_ / name).string());
    }
    // Loads through the reader and gives the model or the first line of the error it raised.
    std::shared_ptr<ModelBuffer> load(const std::string& obj, bool adjust = false, std::string* error = nullptr) {
        const std::wstring path = write("model.obj", obj);
        try {
            // The callback tells the loader which texture extensions can be read. Only "png"
            // passes here, so a texture of another kind is left out even when its file exists.
            Media::ModelLoaderObj loader([](const std::wstring& ext) { return ext == L"png"; });
            return loader.loadFromFile(path, adjust);
        } catch (const std::exception& e) {
            // The error text has several lines, with notes below the first. When there is no line
            // break, find gives npos and substr keeps the whole text.
            if (error) *error = std::string(e.what()).substr(0, std::string(e.what()).find('\n'));
            return nullptr;
        }
    }

    std::filesystem::path folder_;
};

// Four corners, four texture coordinates and one normal, but no face: a test adds its own faces,
// since a model without any fails to load. The 0.25 in the last vt tells the fourth corner from
// the others.
constexpr const char* kSquare =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 0.25\n"
    "vn 0 0 1\n";

// Lays the positions out as x, y, z in vertex order, so that one comparison checks the count, the
// winding and the signs together.
std::vector<float> positionsOf(const ModelBuffer::Mesh& mesh) {
    std::vector<float> out;
    for (const auto& v : mesh.vertices) out.insert(out.end(), {v.x, v.y, v.z});
    return out;
}

TEST_F(ModelFiles, FacesBecomeFansWithPositionsYFlipped) {
    std::string error;
    const auto model = load(std::string(kSquare) + "f 1/1/1 2/2/1 3/3/1 4/4/1\nf 1//1 2//1\n", false, &error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->meshes.size(), 1u);
    const ModelBuffer::Mesh& mesh = model->meshes[0];
    // (1, 2, 3), (1, 3, 4); a face of two vertices adds nothing.
    EXPECT_EQ(positionsOf(mesh), (std::vector<float>{0, 0, 0, 1, 0, 0, 1, -1, 0, 0, 0, 0, 1, -1, 0, 0, -1, 0}));
    // Vertex 5 is the last of the second triangle, which is the fourth corner with vt 0 0.25. Its
    // v arrives unchanged, because only the adjust option mirrors it.
    EXPECT_EQ(mesh.vertices[5].v, 0.25f);
    EXPECT_EQ(mesh.vertices[0].nz, 1.0f);
    // No usemtl came before the face, so the mesh has the default colour: grey 0.5 and fully
    // opaque.
    EXPECT_EQ(mesh.colour[0], 0.5f);
    EXPECT_EQ(mesh.colour[3], 1.0f);
    EXPECT_TRUE(mesh.texturePath.empty());
    // Six vertices of 32 bytes make 192. The face of two vertices must not add to this size
    // either.
    EXPECT_EQ(model->byteSize(), 6u * 32);
}

TEST_F(ModelFiles, AdjustReversesTheWindingAndMirrorsZAndV) {
    const auto model = load("v 1 2 3\nv 0 0 0\nv 0 1 0\nvt 0 0.25\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n", true);
    ASSERT_TRUE(model);
    const auto& v = model->meshes[0].vertices;
    ASSERT_EQ(v.size(), 3u);
    // Index 2 holds the first vertex of the face, because the winding is reversed. Position (1, 2,
    // 3) becomes (1, -2, -3), v becomes 1 - 0.25 = 0.75, and the normal's z turns from 1 to -1.
    // Without adjust, only y would change sign.
    EXPECT_EQ(v[2].x, 1.0f);
    EXPECT_EQ(v[2].y, -2.0f);
    EXPECT_EQ(v[2].z, -3.0f);
    EXPECT_EQ(v[2].v, 0.75f);
    EXPECT_EQ(v[2].nz, -1.0f);
    EXPECT_EQ(v[0].y, -1.0f) << "the last vertex comes first";
}

TEST_F(ModelFiles, MissingOrNegativeTextureIndexGivesZeroAndTabsEndTheTokens) {
    std::string error;
    // The line with the tab stands after the three positions that the faces use, so indices 1 to 3
    // name the same elements whatever that line adds.
    const auto model =
        load("v 0 0 0\nv 1 0 0\nv 0 1 0\nv\t5 5 5\nvt 0.5 0.5\nvn 0 0 1\nf 1//1 2//1 3//1\nf 1/0/1 2/-1/1 3/1/1\n",
             false, &error);
    ASSERT_TRUE(model) << error;
    const auto& v = model->meshes[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    // No texture part, a texture index 0 and a relative one all read (0, 0); the last one is in the list.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(v[i].u, 0.0f) << i;
        EXPECT_EQ(v[i].v, 0.0f) << i;
    }
    // The sixth vertex is the only one with a usable texture index, 1, and reads (0.5, 0.5). It
    // shows that the zeros before it come from their indices and not from an unread vt list.
    EXPECT_EQ(v[5].u, 0.5f);
}

TEST_F(ModelFiles, GroupsAndMaterialsGiveOneMeshEach) {
    write("wood.png", "png");
    std::filesystem::create_directories(folder_ / "tex");
    write("tex/bark.png", "png");
    // Each material checks one thing: red takes its opacity from d, blue from Tr and has an option
    // before the texture's name, odd names a file that is not there, tga one whose extension is
    // refused, and sub one written with a backslash.
    write("set.mtl",
          "newmtl red\nKd 1 0 0\nd 0.5\n"
          "newmtl blue\nKd 0 0 1\nTr 0.2\nKs 1 1 1\nmap_Kd -s 1 1 1 wood.png\n"
          "newmtl odd\nmap_Kd missing.png\n"
          "newmtl tga\nmap_Kd wood.tga\n"
          "newmtl sub\nmap_Kd tex\\bark.png\n");
    // The file is really there, so only the extension callback can be the reason why its texture
    // is left out.
    write("wood.tga", "tga");
    ::Test::LogCapture log;
    std::string error;
    // A new group or material after a face starts another mesh. The faces stand under red, then
    // group b without a material, then blue, odd, tga and sub, which makes six.
    const auto model = load(std::string("mtllib set.mtl\n") + kSquare +
                                "g a\nusemtl red\nusemtl red\nf 1//1 2//1 3//1\n"
                                "g b\nf 1//1 2//1 3//1\n"
                                "usemtl blue\nf 1//1 2//1 3//1\n"
                                "usemtl odd\nf 1//1 2//1 3//1\n"
                                "usemtl tga\nf 1//1 2//1 3//1\n"
                                "usemtl sub\nf 1//1 2//1 3//1\n",
                            false, &error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->meshes.size(), 6u) << "usemtl twice without a face keeps one group";
    const auto& red = model->meshes[0];
    EXPECT_EQ(std::vector<float>(red.colour, red.colour + 4), (std::vector<float>{1, 0, 0, 0.5f}));
    // Group b has no usemtl before its first face. It does not carry on with red from group a but
    // goes back to the default grey.
    const auto& grey = model->meshes[1];
    EXPECT_EQ(std::vector<float>(grey.colour, grey.colour + 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1}));
    const auto& blue = model->meshes[2];
    // Tr is transparency, the opposite of d: 1 - 0.2 = 0.8. The comparison allows for rounding,
    // since neither 0.2 nor 0.8 is exact in a float.
    EXPECT_FLOAT_EQ(blue.colour[3], 0.8f);
    EXPECT_EQ(blue.colour[2], 1.0f);
    EXPECT_EQ(blue.texturePath, System::utf8ToWide((folder_ / "wood.png").string()));
    EXPECT_TRUE(model->meshes[3].texturePath.empty()) << "a missing file";
    EXPECT_TRUE(model->meshes[4].texturePath.empty()) << "an extension no reader takes";
    EXPECT_EQ(model->meshes[5].texturePath, System::utf8ToWide((folder_ / "tex" / "bark.png").string()))
        << "names written with backslashes";
    std::vector<std::string> warnings;
    // Place and message are joined so that one list comparison checks both, along with their
    // number and order. A texture that cannot be used is only a warning: the model still loads,
    // and that mesh has an empty path.
    for (const auto& entry : log.ofType("WARN")) warnings.push_back(entry.place + " " + entry.message);
    const std::string place = "Media::ModelLoaderObj::loadFromFile map file not available : ";
    EXPECT_EQ(warnings, (std::vector<std::string>{place + (folder_ / "missing.png").string(),
                                                  place + (folder_ / "wood.tga").string()}));
}

TEST_F(ModelFiles, ColoursAndOpacitiesPastTheirRangeAreHeldWithin) {
    struct Case {
        const char* mtl;
        std::vector<float> colour;
    };
    // Values are held between 0 and 1, and a NaN becomes 0. Tr is turned round before it is held:
    // Tr 3 gives 1 - 3 = -2 and so 0, while Tr -inf gives plus infinity and so 1.
    const Case cases[] = {
        {"Kd 2 -1 nan\nd 5\n", {1, 0, 0, 1}},
        {"Kd inf -inf 0.25\nTr 3\n", {1, 0, 0.25f, 0}},
        {"Kd 0.5 0.5 0.5\nd nan\n", {0.5f, 0.5f, 0.5f, 0}},
        {"Kd 0.5 0.5 0.5\nTr -inf\n", {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        write("m.mtl", std::string("newmtl a\n") + c.mtl);
        std::string error;
        // One position used three times is enough here. The triangle has no area but still makes a
        // mesh, and only the mesh's colour is looked at.
        const auto model = load("mtllib m.mtl\nv 0 0 0\nvn 0 0 1\nusemtl a\nf 1//1 1//1 1//1\n", false, &error);
        ASSERT_TRUE(model) << c.mtl << error;
        const auto& mesh = model->meshes[0];
        EXPECT_EQ(std::vector<float>(mesh.colour, mesh.colour + 4), c.colour) << c.mtl;
    }
}

// How material lines combine: a material named again keeps what it had, the current material carries on
// into the next material file, and the keys that are not read (other K, T and d keys with a number) leave
// the colour as it was.
TEST_F(ModelFiles, MaterialLinesCombineAcrossFilesAndUnreadKeysChangeNothing) {
    struct Case {
        const char* what;
        std::string first, second;  // the two material files, read in this order
        std::vector<float> colour;  // of material "a"
    };
    // In the second case Kd and Tr come before any newmtl of their own file and still change "a",
    // giving opacity 1 - 0.25 = 0.75. In the fourth, Ka stands before the first newmtl without an
    // error, where a Kd would fail, and "dissolve 0" leaves the opacity at 1.
    const Case cases[] = {
        {"named again", "newmtl a\nKd 1 0 0\nnewmtl b\nKd 0 0 1\nnewmtl a\nd 0.5\n", "", {1, 0, 0, 0.5f}},
        {"into the next file", "newmtl a\nKd 1 0 0\n", "Kd 0 1 0\nTr 0.25\n", {0, 1, 0, 0.75f}},
        {"named again in the next file", "newmtl a\nKd 1 0 0\n", "newmtl a\nd 0.5\n", {1, 0, 0, 0.5f}},
        {"unread keys",
         "Ka 1 1 1\nnewmtl a\nKs 1 1 1\nKe 1 1 1\nTf 1 1 1\ndissolve 0\nillum 2\nNs 10\n",
         "",
         {0.5f, 0.5f, 0.5f, 1}},
        {"a tab after the key", "newmtl a\nd\t0.25\n", "", {0.5f, 0.5f, 0.5f, 0.25f}},
    };
    for (const Case& c : cases) {
        write("first.mtl", c.first);
        // Written for every case, also when empty: the OBJ names both files, so the second must
        // exist, and the text of the case before must not remain. An empty material file is no
        // error.
        write("second.mtl", c.second);
        std::string error;
        const auto model =
            load("mtllib first.mtl\nmtllib second.mtl\nv 0 0 0\nvn 0 0 1\nusemtl a\nf 1//1 1//1 1//1\n", false, &error);
        ASSERT_TRUE(model) << c.what << ": " << error;
        const auto& mesh = model->meshes[0];
        EXPECT_EQ(std::vector<float>(mesh.colour, mesh.colour + 4), c.colour) << c.what;
    }
}

TEST_F(ModelFiles, VertexListsCarryTheMeshColourOrTexture) {
    // The texture indices run against the positions, so the first vertex has x = 0 but u = 1. A
    // mix-up of the two would show.
    const auto model = load(std::string(kSquare) + "f 1/3/1 2/2/1 3/1/1\n");
    ASSERT_TRUE(model);
    // A green that differs from the default 0.5 proves that the list takes its colour from the
    // mesh at the time it is made.
    model->meshes[0].colour[1] = 0.25f;
    // The second argument chooses the type of list: false gives vertices with a colour, true
    // vertices with texture coordinates. The cast gives null for the wrong type, so it is itself
    // part of the check.
    const auto coloured = std::dynamic_pointer_cast<Media::VertexListTrianglePosColorNorm>(
        ModelBuffer::createVertexList(model->meshes[0], false));
    ASSERT_TRUE(coloured);
    ASSERT_EQ(coloured->vertices.size(), 3u);
    EXPECT_EQ(coloured->vertices[1].x, 1.0f);
    EXPECT_EQ(coloured->vertices[1].g, 0.25f);
    const auto textured = std::dynamic_pointer_cast<Media::VertexListTrianglePosUvNorm>(
        ModelBuffer::createVertexList(model->meshes[0], true));
    ASSERT_TRUE(textured);
    EXPECT_EQ(textured->vertices[0].u, 1.0f);
    EXPECT_EQ(textured->vertices[0].alpha, 1.0f);
}

TEST_F(ModelFiles, BadFilesFailTheWholeModelWithTheirMessage) {
    struct Case {
        const char* what;
        // The whole OBJ text. A case about materials needs only the mtllib line, because the
        // material file is read, and fails, before the lack of faces is noticed.
        std::string obj;
        // Text for m.mtl, or empty when the OBJ does not name that file.
        std::string mtl;
        const char* error;
    };
    // Three positions, one texture coordinate and one normal: the first indices past the lists are
    // 4 for positions and 2 for the other two.
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n";
    // A position or normal index below 1 fails, unlike a texture index, which then reads as zero.
    // The huge negative one is the lowest 32-bit int, from which taking 1 for a zero-based index
    // would overflow. In "truncated after a face" one face is already complete, and the model
    // fails all the same. A tab after Kd is an error, while after d it is accepted.
    const Case cases[] = {
        {"no normal part", tri + "f 1 2 3\n", "", "invalid stoi argument"},
        {"texture without normal", tri + "f 1/1 2/1 3/1\n", "", "invalid stoi argument"},
        {"index 0", tri + "f 0//1 2//1 3//1\n", "", "invalid vertex index"},
        {"position past the list", tri + "f 1//1 2//1 4//1\n", "", "invalid vertex index"},
        {"relative position", tri + "f -1//1 -2//1 -3//1\n", "", "invalid vertex index"},
        {"huge negative position", tri + "f -2147483648//1 2//1 3//1\n", "", "invalid vertex index"},
        {"texture past the list", tri + "f 1/2/1 2/1/1 3/1/1\n", "", "invalid texture index"},
        {"normal past the list", tri + "f 1//2 2//1 3//1\n", "", "invalid normal index"},
        {"relative normal", tri + "f 1//-1 2//1 3//1\n", "", "invalid normal index"},
        {"number out of range", "v 1e99 0 0\n", "", "stof argument out of range"},
        {"index out of range", tri + "f 3000000000//1 2//1 3//1\n", "", "stoi argument out of range"},
        {"opacity out of range", "mtllib m.mtl\n", "newmtl a\nd 1e99\n", "stof argument out of range"},
        {"not a number", "v x 0 0\n", "", "invalid stof argument"},
        {"only positions", tri, "", "no model object"},
        {"truncated face", tri + "f 1//1 2//1 3/", "", "invalid stoi argument"},
        {"truncated after a face", tri + "f 1//1 2//1 3//1\nf 1//1 2//", "", "invalid stoi argument"},
        {"missing mtllib", "mtllib none.mtl\n" + tri, "", "mtllib file read failed"},
        {"mtllib without a name", "mtllib\n" + tri, "", "mtllib file read failed"},
        {"unknown material", tri + "usemtl red\nf 1//1 2//1 3//1\n", "", "material not found"},
        {"newmtl without name", "mtllib m.mtl\n", "newmtl\n", "invalid newmtl params"},
        {"short Kd", "mtllib m.mtl\n", "newmtl a\nKd 1 1\n", "invalid Kd params"},
        {"Kd before newmtl", "mtllib m.mtl\n", "Kd 1 1 1\n", "invalid material"},
        {"d before newmtl", "mtllib m.mtl\n", "d 0.5\n", "invalid material"},
        {"Tr before newmtl", "mtllib m.mtl\n", "Tr 0.5\n", "invalid material"},
        {"map_Kd before newmtl", "mtllib m.mtl\n", "map_Kd wood.png\n", "invalid material"},
        {"a tab after Kd", "mtllib m.mtl\n", "newmtl a\nKd\t1 1 1\n", "invalid Kd params"},
        {"bad map option", "mtllib m.mtl\n", "newmtl a\nmap_Kd -bm 0.5 wood.png\n", "invalid map option"},
        {"d-keyword without number", "mtllib m.mtl\n", "newmtl a\ndisp bump.png\n", "invalid stof argument"},
    };
    for (const Case& c : cases) {
        if (!c.mtl.empty()) write("m.mtl", c.mtl);
        std::string error;
        EXPECT_FALSE(load(c.obj, false, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        // The same file through ModelBuffer, which reports a failure as a null pointer where the
        // loader throws.
        EXPECT_FALSE(ModelBuffer::loadFromFile(write("model.obj", c.obj), false)) << c.what;
    }
}

TEST_F(ModelFiles, IndexErrorsNameTheZeroBasedIndex) {
    std::string error;
    const std::wstring path = write("model.obj", "v 0 0 0\nvn 0 0 1\nf 0//1 1//1 1//1\n");
    try {
        // Calls the loader directly, because load() cuts the text at the first line and the index
        // stands in the note below it. The OBJ counts from 1, so the 0 in the face is reported as
        // 0 - 1 = -1.
        Media::ModelLoaderObj().loadFromFile(path, false);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("[Note]\n-1"), std::string::npos) << e.what();
    }
}

TEST_F(ModelFiles, FailuresNameTheFileTheyCameFrom) {
    const std::string tri = "v 0 0 0\nvn 0 0 1\nf 1//1 1//1 1//1\n";
    const std::string missingObj = (folder_ / "none.obj").string();
    const std::string missingMtl = (folder_ / "none.mtl").string();
    // The first path was never written. The second exists but asks for a material file that does
    // not, and its note must name that material file, not the model that asked.
    const std::wstring paths[] = {System::utf8ToWide(missingObj), write("a.obj", "mtllib none.mtl\n" + tri)};
    const std::string notes[] = {missingObj, missingMtl};
    for (int i = 0; i < 2; ++i) {
        try {
            Media::ModelLoaderObj().loadFromFile(paths[i], false);
            // Records the failure without leaving the test, so the second path is tried even when
            // the first did not throw.
            ADD_FAILURE() << notes[i];
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("[Note]\n" + notes[i]), std::string::npos) << e.what();
        }
    }
    // Whatever failed, the load's own log line names the model after the error's first line.
    ::Test::LogCapture log;
    EXPECT_FALSE(ModelBuffer::loadFromFile(write("bad.obj", "v 0 x 0\n" + tri), false));
    EXPECT_FALSE(ModelBuffer::loadFromFile(write("index.obj", "v 0 0 0\nvn 0 0 1\nf 0//1 1//1 1//1\n"), false));
    std::vector<std::string> errors;
    for (const auto& entry : log.ofType("ERROR"))
        if (entry.place == "Media::ModelLoaderObj::loadFromFile") errors.push_back(entry.message);
    // In the log the model's path follows the error's first line. For the second file, the -1 from
    // the note does not appear.
    EXPECT_EQ(errors, (std::vector<std::string>{"invalid stof argument : " + (folder_ / "bad.obj").string(),
                                                "invalid vertex index : " + (folder_ / "index.obj").string()}));
}

TEST_F(ModelFiles, LinesEndingInCarriageReturnsReadAsTheirText) {
    // Files saved with CR LF line ends: the names of the material file, the material and the texture
    // end before the carriage return.
    write("wood.png", "png");
    // A carriage return kept in a file's name would make mtllib fail and leave the texture out.
    // One kept in the material's name would go unnoticed, being the same in both files.
    write("crlf.mtl", "newmtl wood\r\nKd 1 0.5 0\r\nd 0.25\r\nmap_Kd wood.png\r\n");
    std::string error;
    const auto model =
        load("mtllib crlf.mtl\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvn 0 0 1\r\nusemtl wood\r\nf 1//1 2//1 3//1\r\n",
             false, &error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->meshes.size(), 1u);
    const auto& mesh = model->meshes[0];
    EXPECT_EQ(std::vector<float>(mesh.colour, mesh.colour + 4), (std::vector<float>{1, 0.5f, 0, 0.25f}));
    EXPECT_EQ(mesh.texturePath, System::utf8ToWide((folder_ / "wood.png").string()));
    EXPECT_EQ(positionsOf(mesh), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, -1, 0}));
}

TEST_F(ModelFiles, OnlyObjExtensionsAreRead) {
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n";
    // The extension is compared without regard to case. The next line gives the same content a
    // longer extension, so that only the name can be the reason for the refusal.
    EXPECT_TRUE(ModelBuffer::loadFromFile(write("x.OBJ", obj), false));
    EXPECT_FALSE(ModelBuffer::loadFromFile(write("x.obj2", obj), false));
    EXPECT_FALSE(ModelBuffer::loadFromFile(System::utf8ToWide((folder_ / "none.obj").string()), false));
}

TEST_F(ModelFiles, NamesAreLookedUpInTheFolderOfTheObjFile) {
    std::filesystem::create_directories(folder_ / "sub");
    write("sub/wood.png", "png");
    write("\xE6\x9C\xA8.png", "png");
    // Names written in Shift-JIS (木, 材) name the files of those names.
    write("\xE6\x9D\x90.mtl",
          "newmtl a\nKd 1 0 0\nmap_Kd sub/wood.png\nnewmtl b\nmap_Kd /sub/wood.png\n"
          "newmtl c\nmap_Kd \x96\xD8.png\n");
    // The names inside the files are Shift-JIS bytes, while the files on disk have UTF-8 names.
    // They are found only if the loader converts the text before it looks.
    write("bare.obj",
          "mtllib \x8D\xDE.mtl\nv 0 0 0\nvn 0 0 1\nusemtl a\nf 1//1 1//1 1//1\n"
          "usemtl b\nf 1//1 1//1 1//1\nusemtl c\nf 1//1 1//1 1//1\n");
    // Opened by its bare name from its own folder: the materials are beside it, not at the root.
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    const auto bare = ModelBuffer::loadFromFile(L"bare.obj", false);
    // The working folder belongs to the whole process. It is set back before the checks, since a
    // failed ASSERT leaves the test at once and would leave later tests in a folder that TearDown
    // removes.
    std::filesystem::current_path(working);
    ASSERT_TRUE(bare);
    ASSERT_EQ(bare->meshes.size(), 3u);
    EXPECT_EQ(bare->meshes[0].colour[0], 1.0f);
    // The model's path had no folder, so the texture's path has none in front either and stays
    // relative to the working folder.
    EXPECT_EQ(bare->meshes[0].texturePath, L"sub/wood.png");
    // A name written from the root is still a name inside the folder.
    const auto full = ModelBuffer::loadFromFile(System::utf8ToWide((folder_ / "bare.obj").string()), false);
    ASSERT_TRUE(full);
    // The folder, a slash and the name are joined as text, hence the two slashes. Joining them as
    // std::filesystem paths would let the leading slash drop the folder and lead to the root.
    EXPECT_EQ(full->meshes[1].texturePath, System::utf8ToWide(folder_.string()) + L"//sub/wood.png");
    EXPECT_EQ(full->meshes[2].texturePath, System::utf8ToWide((folder_ / "\xE6\x9C\xA8.png").string()));
}

TEST_F(ModelFiles, ANameOfAPipeOrADeviceIsNoFileToRead) {
    // Opening a pipe to read waits until something opens it to write, and here nothing does. The
    // loader has to see what kind of file the name leads to before it opens it.
    ASSERT_EQ(::mkfifo((folder_ / "pipe.mtl").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder_ / "pipe.obj").c_str(), 0600), 0);
    std::string up;
    // Climbs from the temporary folder to the root. Going up from the root stays there, so having
    // more steps than the folder is deep does no harm.
    for (int i = 0; i < 40; ++i) up += "../";
    const std::string tri = "v 0 0 0\nvn 0 0 1\nf 1//1 1//1 1//1\n";
    struct Case {
        const char* what;
        std::wstring path;
        const char* error;
    };
    // The device would open and read as an empty file, and an empty material file is accepted. The
    // error therefore comes from what the name leads to, not from the content.
    const Case cases[] = {
        {"the model a pipe", System::utf8ToWide((folder_ / "pipe.obj").string()), "obj file read failed"},
        {"mtllib a pipe", write("a.obj", "mtllib pipe.mtl\n" + tri), "mtllib file read failed"},
        {"mtllib a device", write("b.obj", "mtllib " + up + "dev/null\n" + tri), "mtllib file read failed"},
    };
    for (const Case& c : cases) {
        // Runs on a thread of its own so that the wait can be given up after a time. Taking c by
        // reference is fine, because get() below waits for the thread within the same turn of the
        // loop.
        std::future<std::string> result = std::async(std::launch::async, [&c] {
            try {
                Media::ModelLoaderObj().loadFromFile(c.path, false);
                return std::string();
            } catch (const std::exception& e) {
                return std::string(e.what()).substr(0, std::string(e.what()).find('\n'));
            }
        });
        if (result.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
            // Waiting for a writer: be one, so that the load ends.
            for (const char* pipe : {"pipe.obj", "pipe.mtl"}) {
                // Without O_NONBLOCK this open would itself wait for a reader. With it, a pipe
                // that nobody reads gives an error and a negative fd. Opening and closing gives a
                // waiting reader the end of the file, without which get() would never return.
                const int fd = ::open((folder_ / pipe).c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
            ADD_FAILURE() << c.what << ": the load waited on the pipe";
        }
        EXPECT_EQ(result.get(), c.error) << c.what;
    }
}

TEST_F(ModelFiles, MapOptionsTakeTheirNumbersHoweverTheyAreSpaced) {
    // A number is taken with the blanks before it that the conversion skips, so a tab between an option and
    // its numbers leaves the name as written after them. After the options the whole rest of the line is
    // the name, spaces and all; a fourth number is part of it.
    write("wood.png", "png");
    write("my wood.png", "png");
    // This file must exist for the case with four numbers, since a name that leads to no file
    // would give an empty path.
    write("1 wood.png", "png");
    struct Case {
        const char* line;
        const char* name;
    };
    // An option takes up to three numbers: after "-s 1 1 1 1 wood.png" the fourth 1 is left over
    // and the name is "1 wood.png". Fewer will do, as in "-t 0.5", several options can follow each
    // other, and a blank between the dash and its letter makes no difference.
    const Case cases[] = {{"-s 1 1 1 wood.png", "wood.png"},       {"-s\t1 1 1 wood.png", "wood.png"},
                          {"-o 1\t2 -t 0.5 wood.png", "wood.png"}, {"-s 1 1 1 -o 0 0 wood.png", "wood.png"},
                          {"- s 1 wood.png", "wood.png"},          {"my wood.png", "my wood.png"},
                          {"-s 1 1 1 1 wood.png", "1 wood.png"}};
    for (const Case& c : cases) {
        write("m.mtl", std::string("newmtl a\nmap_Kd ") + c.line + "\n");
        std::string error;
        const auto model = load("mtllib m.mtl\nv 0 0 0\nvn 0 0 1\nusemtl a\nf 1//1 1//1 1//1\n", false, &error);
        ASSERT_TRUE(model) << c.line << ": " << error;
        EXPECT_EQ(model->meshes[0].texturePath, System::utf8ToWide((folder_ / c.name).string())) << c.line;
    }
}

TEST_F(ModelFiles, AMapLineOfManyOptionsEnds) {
    // Three megabytes of options without numbers before the name (each "-o" is tried as a number once).
    std::string options;
    for (int i = 0; i < 1000000; ++i) options += "-o ";
    write("wood.png", "png");
    write("m.mtl", "newmtl a\nmap_Kd " + options + "wood.png\n");
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const auto model = load("mtllib m.mtl\nv 0 0 0\nvn 0 0 1\nusemtl a\nf 1//1 1//1 1//1\n", false, &error);
    // The limit is wide for work that grows with the length of the line, but not for work that
    // grows with its square. Copying the rest of the line at each of the million options, 1.5
    // megabytes on average, would move about 1.5 terabytes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->meshes[0].texturePath, System::utf8ToWide((folder_ / "wood.png").string()));
}

}  // namespace
