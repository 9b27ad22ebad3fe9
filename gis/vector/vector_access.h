// Vector sets: reading a set object by object (CVector) and appending
// objects whose equal strings are stored once (CVectorAdd).
//
// Both classes are constructed by value by their users and keep their
// members in the order below.
#pragma once

#include <cstdint>

#include "geodesy/geo_rec.h"
#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

class KRV_API CVector {
 public:
  CVector();
  ~CVector();
  CVector(const CVector&) = delete;
  CVector& operator=(const CVector&) = delete;

  // Opens the object file read-write (write != 0) or read-only and reads its
  // header and names; positions on the first live object. 0 on an object,
  // 1 when the set has none, -31, -32, -33.
  int Open(const char* objectPath, int write);
  int Close();

  // The walk over the live objects: 0 on an object, 1 after the last, -32.
  int SetFirstObject();
  int SetNextObject();

  // The heads held for the current object and island.
  VO_HEAD* GetObjectHeader();
  VO_HEAD* GetIslandHeader();

  // Point count of string `index` of the current object; -6, the vertex
  // file's open codes, -32.
  int CheckObjectString(int index);
  // Reads string `index` (reversed for a reversed reference) into pts,
  // which holds CheckObjectString(index) points; the point count, -6, the
  // vertex file's open codes, -32.
  int GetObjectString(int index, VV_HEAD* head, double pts[][2]);
  int GetIslandString(int index, VV_HEAD* head, double pts[][2]);

  // Islands of the current object: their count (-32), and making one
  // current (0, -6, -32).
  int GetNumberOfIslands();
  int SetCurrentIsland(int index);

  void GetVOBHeader(VEC_HEAD* out);
  // Opens the vertex file when needed; copies nothing when that fails.
  void GetVTXHeader(VEC_HEAD* out);
  void GetVecNames(VEC_NAME* out);
  // Writes the names block; 0 or -32.
  int SetVecNames(const VEC_NAME* names);
  int GetGeoRec(GEO_REC* out);
  int GetComments(char* out);  // 1024 bytes
  int SetComments(const char* text);
  int GetProductRecords(void* out);  // 512 bytes
  int SetProductRecords(const void* data);

  // The current object's id as a percentage of the record count.
  int GetPercentDone();

  // Scan-line intervals of the current object or island (see VO_Interval).
  int GetObjectIntervals(double x, double y, double* dir, double* xs, double* ys, long max, long* count,
                         double* work);
  int GetIslandIntervals(double x, double y, double* dir, double* xs, double* ys, long max, long* count,
                         double* work);

 protected:
  // Opens the vertex file in the object file's mode and checks it and its
  // key; 0 or -41, -42, -43.
  int OpenVTX();
  int ReadString(int record, int nStrings, int index, VV_HEAD* head, double pts[][2]);
  // The {offset, bytes} reference of string `index` of the object record at
  // `record`, read without moving the object file's position (at which an
  // object being built takes its references).
  bool ReadStringRef(int record, int index, std::int32_t ref[2]);
  int Intervals(int record, double x, double y, double* dir, double* xs, double* ys, long max, long* count,
                double* work);
  int ReadBlock(int offset, void* out, int bytes);
  int WriteBlock(int offset, const void* data, int bytes);

  int m_objectFd;
  int m_vertexFd;
  int m_current;       // record offset of the current object, -1 for none
  int m_island;        // record offset of the current island, -1 for none
  int m_islandCount;   // -1 until read
  int m_write;
  VO_HEAD m_head;
  VO_HEAD m_islandHead;
  int m_islandWord;    // the word after the island's head
  VEC_HEAD m_vob;
  VEC_HEAD m_vtx;
  VEC_NAME m_names;
};

class KRV_API CVectorAdd : public CVector {
 public:
  CVectorAdd();
  ~CVectorAdd();

  // Creates a set (NEW_VEC) and opens it for appending; 0 or a code.
  int Create(VEC_NAME* names, GEO_REC* geo, double xmin, double xmax, double ymin, double ymax);
  // Learns the strings already in the vertex file so that they are reused;
  // 0, -6 (already loaded), -3, -42, the vertex file's open codes, -1, -2.
  int LoadStringInfo();
  // Adds the points as string references of the object being built (in
  // chunks of at most 1024 points, each after the first beginning with the
  // last point of the one before); a string equal to a stored one, in the
  // same or the reverse order, is referenced instead of written. The headers
  // of both files (the object file's as the object's builder takes it) and
  // the vertex file's room for every chunk are checked before the first
  // string is written: room for each chunk as if none were reused, so a
  // string near the vertex file's 2 GiB end is refused (-42) even when its
  // chunks are stored already. 0 or a code.
  int AddString(int n, const double pts[][2]);
  // Finishes the object; its id or a code.
  int Update(long style, long type, long attribute);

 private:
  int AddChunk(int n, const double pts[][2]);

  int m_entries;
  void* m_table;       // the string table with its lookup index
  double* m_compare;   // 1024 points
};
