#pragma once
// Reads the mesh of a NASTRAN bulk-data deck written in free field with
// every field present: one run of GRID cards right after "BEGIN BULK", the
// element cards after it. Decks in any other arrangement are refused with a
// message and utility::Error::MESH_ERROR rather than read in part.
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/io/FreeFormattedReader.h"
#include "formats/MeshReader.h"

namespace io {

class NASTRANReader : public FreeFormattedReader {
 public:
  explicit NASTRANReader(File* file) : FreeFormattedReader(file) {}

  const char* currentLine = nullptr;
  const char* bulkBegin = "BEGIN BULK";  // compared on 10 characters
  const char* bulkEnd = "ENDDATA";       // compared on 7 characters
};

class NASTRANMeshReader : public MeshReader, public NASTRANReader {
 public:
  explicit NASTRANMeshReader(File* file);

  bool counter() override;
  std::unique_ptr<fem::Mesh> loadMesh() override;
  std::unique_ptr<fem::Mesh> inputGeometry() override;
  void readNodes(fem::NodeSet* nodes) override;
  void readElements(fem::NodeSet* nodes, fem::ElementSet* elements) override;
  void readNode(fem::Node* node) override;
  bool readVolumeElement(int code, fem::VolumeElement* element) override;
  bool readSurfaceElement(int code, fem::SurfaceElement* element) override;

  // Element kind of a card line: 8 CHEXA, 7 CPENTA, 6 CTETRA, 14 CPYRAM13 /
  // CPYRA13, 13 CPYRAM / CPYRA, 4 CQUAD4, 5 CQUAD8, 2 CTRIA3, 3 CTRIA6, -1
  // other.
  static int IsElementHeader(const char* line);

  // The fields of one physical line (blank or comma separated). An empty
  // field before a later one (two commas in a row, or an empty column of a
  // fixed-field line) stands as an empty text, and blankField is set.
  static void splitFields(const std::string& line, std::vector<std::string>& fields,
                          bool& blankField);

  const char* cardNames[13] = {"CHEXA", "CPENTA", "CTETRA", "CPYRAM", "CPYRA",  "CQUAD4", "CQUAD8",
                               "CTRIA3", "CROD", "CBAR",   "CBEAM",  "CMASS1", "CONM2"};

 private:
  // The first `needed` fields of the card on the current line, running on
  // into the following lines; refuses the deck on a blank field, except at
  // the positions `blankable` (the card name at 0).
  void readCardFields(int needed, std::vector<std::string>& fields, std::initializer_list<int> blankable = {});
  std::string placed(int line, const std::string& block, const std::string& reason) const override;
  void controlCharacter(std::size_t column) override;
  [[noreturn]] void refuse(const std::string& reason) const;
  // Why the counting pass found no mesh.
  std::string missingPart() const;
  // The current line, which stands where a card of a run was due, with its
  // number and text: "line 2 is the comment line \"$ nodes\"".
  std::string strayLine() const;
  bool bulkFound = false;
  bool endFound = false;
  int lastLine = 0;              // the deck's last line (counting pass)
  bool lastLineOpen = false;     // it has no line feed: the file ends inside it
  std::string lastCard;          // its first word
  // Cards by name: how many and the first line. Surface cards the reader
  // has no element for (CQUAD8, CTRIA6), which are not read; volume cards
  // that list grids beyond their corners, read as their corner elements.
  struct CardCount {
    int count = 0;
    int firstLine = 0;
  };
  std::map<std::string, CardCount> unreadCards;
  std::map<std::string, CardCount> cornerOnlyCards;
  // Grid ids volume cards list beyond their corners: mid-side grids, which
  // are no nodes of the model unless an element uses them.
  std::set<int> midsideGrids;
  // The model's nodes are the grids that are no mid-side grid of a card or
  // that an element uses: the others leave the node set.
  void dropMidsideGrids(fem::NodeSet* nodes, fem::ElementSet* elements) const;
  void warnUnreadCards(const std::string& deck) const;
  // The card's field as an id of the mesh (1 to 2147483647), else refused
  // naming it as written.
  int cardId(const std::string& field, const char* what) const;
  // The field read whole as an int or a real (NASTRAN forms included), else
  // refused naming it.
  int cardInt(const std::string& field) const;
  double cardReal(const std::string& field) const;
  bool isNodeLine(const char* line) const;

  int cardLine = 0;
};

}  // namespace io
