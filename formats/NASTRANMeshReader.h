#pragma once
// Reads the mesh of a NASTRAN bulk-data deck: one run of GRID cards right
// after "BEGIN BULK", the element cards after it. Cards are read as the
// bulk-data import reads them (free, small or large field, blank-separated,
// with their continuation lines), each field at its place. Decks in any
// other arrangement are refused with a message and
// utility::Error::MESH_ERROR rather than read in part.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/io/FreeFormattedReader.h"
#include "formats/BdfCardLayout.h"
#include "formats/BdfTokenizer.h"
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

  // The element card a line begins (its name field, any case), by the card
  // table both routes share; NONE for any other line.
  static BdfCardKind IsElementHeader(const char* line);

  const char* cardNames[13] = {"CHEXA", "CPENTA", "CTETRA", "CPYRAM", "CPYRA",  "CQUAD4", "CQUAD8",
                               "CTRIA3", "CROD", "CBAR",   "CBEAM",  "CMASS1", "CONM2"};

 private:
  // The deck's lines, read once (the counting pass) without their line
  // ends; the filling pass walks them by index.
  std::vector<std::string> lines;
  // What each stored line is, and the card a card line begins (found once,
  // in the counting pass).
  std::vector<BdfLineRole> roles;
  std::vector<std::string> cards;
  std::size_t at = 0;       // the next line of the filling pass
  int lineNumber = 0;       // the current line's number
  // The next stored line, or null at the end (the current line then stays).
  const char* nextLine();
  // The fields of the card that begins on the current line, joined with
  // the lines that continue it (bulk-data card rules, shared with the
  // bulk-data import); the current line becomes the card's last line.
  void readCard(std::vector<std::string>& fields);
  // The card the current line begins; empty for any other line.
  const std::string& currentCard() const;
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
  // Element cards by name that list grids beyond their corners, read as
  // their corner elements: how many and the first line.
  struct CardCount {
    int count = 0;
    int firstLine = 0;
  };
  std::map<std::string, CardCount> cornerOnlyCards;
  // Grid ids element cards list beyond their corners: mid-side grids, which
  // are no nodes of the model unless an element uses them.
  std::set<int> midsideGrids;
  // The model's nodes are the grids that are no mid-side grid of a card or
  // that an element uses: the others leave the node set.
  void dropMidsideGrids(fem::NodeSet* nodes, fem::ElementSet* elements) const;
  void warnCornerOnlyCards(const std::string& deck) const;
  // Cards by name as written (counting pass): those the route does not
  // read, those read as a card whose name theirs goes on past (CTETRA10 as
  // CTETRA), and those read as named. Each of the first two is warned of
  // once, with its count and first line.
  struct NamedCards {
    int count = 0;
    int firstLine = 0;
    std::string card;    // the card of the table they are read as
    bool known = false;  // a card of the table (read by the bulk-data import)
  };
  std::map<std::string, NamedCards> unreadCards, lengthenedCards, readCards;
  void warnNamedCards(const std::string& deck) const;
  // The card's field read whole as an int or a real (NASTRAN forms
  // included), else refused naming it.
  int cardInt(const std::string& field) const;
  double cardReal(const std::string& field) const;

  int cardLine = 0;
};

}  // namespace io
