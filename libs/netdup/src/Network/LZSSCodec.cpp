/*
 * Compresses by replacing repeated byte strings with positions in a ring of recent data, and
 * restores them from an identical ring. The output is a series of flag bytes, each followed by up
 * to eight items, lowest bit first: 1 for a literal, 0 for a two-byte position and length.
 * Compression keeps the ring's positions in trees through InsertNode and DeleteNode, while
 * decompression needs the ring alone. Both use the same member ring, so one object can do one job
 * at a time.
 */
#include <cstring>

#include "Network/PacketCodecs.h"

// The classic LZSS coder: every position of the ring is in the binary search tree of its first byte;
// inserting a position finds the longest earlier match of up to F bytes.

void LZSSCodec::ResetRing() {
  // The ring starts as spaces, its mirror past N too, so that a match read across the end sees what the
  // decoder's ring holds.
  std::memset(m_aucText, ' ', sizeof m_aucText);
  // These are the tree roots, one for each first byte; a NIL parent marks a position that is in no
  // tree.
  for (int i = N + 1; i <= N + 256; ++i) m_aiRight[i] = NIL;
  for (int i = 0; i < N; ++i) m_aiParent[i] = NIL;
}

// Adds r and leaves the longest match in m_iMatchPosition and m_iMatchLength, which DoCompress
// reads afterwards. The initial cmp of 1 leads to the root's right child, the only side a root
// uses.
void LZSSCodec::InsertNode(int r) {
  int cmp = 1;
  const std::uint8_t* key = &m_aucText[r];
  int p = N + 1 + key[0];
  m_aiRight[r] = m_aiLeft[r] = NIL;
  m_iMatchLength = 0;
  for (;;) {
    if (cmp >= 0) {
      if (m_aiRight[p] != NIL) {
        p = m_aiRight[p];
      } else {
        m_aiRight[p] = r;
        m_aiParent[r] = p;
        return;
      }
    } else {
      if (m_aiLeft[p] != NIL) {
        p = m_aiLeft[p];
      } else {
        m_aiLeft[p] = r;
        m_aiParent[r] = p;
        return;
      }
    }
    int i;
    // Starts at 1 because all nodes of this tree share the first byte; the first difference picks
    // the branch.
    for (i = 1; i < F; ++i)
      if ((cmp = key[i] - m_aucText[p + i]) != 0) break;
    if (i > m_iMatchLength) {
      m_iMatchPosition = p;
      if ((m_iMatchLength = i) >= F) break;
    }
  }
  // A full match: the new position takes the old one's place in the tree.
  m_aiParent[r] = m_aiParent[p];
  m_aiLeft[r] = m_aiLeft[p];
  m_aiRight[r] = m_aiRight[p];
  // A missing child means writing to the parent entry of NIL, so the array must have that slot.
  m_aiParent[m_aiLeft[p]] = r;
  m_aiParent[m_aiRight[p]] = r;
  if (m_aiRight[m_aiParent[p]] == p)
    m_aiRight[m_aiParent[p]] = r;
  else
    m_aiLeft[m_aiParent[p]] = r;
  m_aiParent[p] = NIL;
}

void LZSSCodec::DeleteNode(int p) {
  if (m_aiParent[p] == NIL) return;
  int q;
  if (m_aiRight[p] == NIL) {
    q = m_aiLeft[p];
  } else if (m_aiLeft[p] == NIL) {
    q = m_aiRight[p];
  } else {
    // With two children, the largest node of the left subtree takes p's place, which keeps the
    // tree's order.
    q = m_aiLeft[p];
    if (m_aiRight[q] != NIL) {
      do q = m_aiRight[q];
      while (m_aiRight[q] != NIL);
      m_aiRight[m_aiParent[q]] = m_aiLeft[q];
      m_aiParent[m_aiLeft[q]] = m_aiParent[q];
      m_aiLeft[q] = m_aiLeft[p];
      m_aiParent[m_aiLeft[p]] = q;
    }
    m_aiRight[q] = m_aiRight[p];
    m_aiParent[m_aiRight[p]] = q;
  }
  m_aiParent[q] = m_aiParent[p];
  if (m_aiRight[m_aiParent[p]] == p)
    m_aiRight[m_aiParent[p]] = q;
  else
    m_aiLeft[m_aiParent[p]] = q;
  m_aiParent[p] = NIL;
}

std::uint32_t LZSSCodec::DoCompress(const std::uint8_t* pSource, std::uint32_t ulLength, std::uint8_t* pDestination,
                                    std::uint32_t ulCapacity) {
  if (ulLength == 0) return 0;
  ResetRing();
  std::uint32_t ulIn = 0, ulOut = 0;
  // One flag byte and eight items of at most two bytes.
  std::uint8_t aucCode[17];
  aucCode[0] = 0;
  int iCodePtr = 1;
  std::uint8_t ucMask = 1;
  // r is the start of the lookahead and s the position to overwrite next. Both advance together,
  // so s stays F ahead of r around the ring.
  int s = 0, r = N - F;
  int len;
  for (len = 0; len < F && ulIn < ulLength; ++len) m_aucText[r + len] = pSource[ulIn++];
  for (int i = 1; i <= F; ++i) InsertNode(r - i);
  // Comes last, so that the match fields describe the first bytes to be coded.
  InsertNode(r);
  do {
    // Near the end, a match may run into old ring bytes behind the lookahead.
    if (m_iMatchLength > len) m_iMatchLength = len;
    if (m_iMatchLength <= THRESHOLD) {
      m_iMatchLength = 1;
      aucCode[0] |= ucMask;
      aucCode[iCodePtr++] = m_aucText[r];
    } else {
      aucCode[iCodePtr++] = std::uint8_t(m_iMatchPosition);
      // Position 0x123 is stored as 0x23 and an upper nibble of 1, so N must not exceed 4096.
      aucCode[iCodePtr++] = std::uint8_t(((m_iMatchPosition >> 4) & 0xF0) | (m_iMatchLength - (THRESHOLD + 1)));
    }
    if ((ucMask = std::uint8_t(ucMask << 1)) == 0) {
      if (ulOut + std::uint32_t(iCodePtr) > ulCapacity) return FAILED;
      std::memcpy(pDestination + ulOut, aucCode, std::size_t(iCodePtr));
      ulOut += std::uint32_t(iCodePtr);
      aucCode[0] = 0;
      iCodePtr = 1;
      ucMask = 1;
    }
    // Saved because each InsertNode below overwrites m_iMatchLength.
    const int iLastMatch = m_iMatchLength;
    int i;
    for (i = 0; i < iLastMatch && ulIn < ulLength; ++i) {
      const std::uint8_t c = pSource[ulIn++];
      // Must leave the tree before its byte changes, as the order depends on the ring's content.
      DeleteNode(s);
      m_aucText[s] = c;
      // InsertNode compares F bytes without wrapping, so the ring's first F - 1 bytes are repeated
      // behind its end.
      if (s < F - 1) m_aucText[s + N] = c;
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      InsertNode(r);
    }
    // Uses up the rest of the match once input has run out: with a match of 5 and 2 bytes read,
    // this runs three times and shrinks the lookahead by 3.
    while (i++ < iLastMatch) {
      DeleteNode(s);
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      if (--len) InsertNode(r);
    }
  } while (len > 0);
  if (iCodePtr > 1) {
    if (ulOut + std::uint32_t(iCodePtr) > ulCapacity) return FAILED;
    std::memcpy(pDestination + ulOut, aucCode, std::size_t(iCodePtr));
    ulOut += std::uint32_t(iCodePtr);
  }
  return ulOut;
}

std::uint32_t LZSSCodec::DoDecompress(const std::uint8_t* pSource, std::uint32_t ulLength,
                                      std::uint8_t* pDestination, std::uint32_t ulCapacity) {
  std::memset(m_aucText, ' ', N - F);
  int r = N - F;
  unsigned uFlags = 0;
  std::uint32_t ulIn = 0, ulOut = 0;
  auto put = [&](std::uint8_t c) {
    if (ulOut >= ulCapacity) return false;
    pDestination[ulOut++] = c;
    m_aucText[r++] = c;
    r &= N - 1;
    return true;
  };
  for (;;) {
    if (((uFlags >>= 1) & 256) == 0) {
      if (ulIn >= ulLength) break;
      // The high bits count the items: after eight shifts bit 8 is clear and the next flag byte is
      // read.
      uFlags = pSource[ulIn++] | 0xFF00u;
    }
    if (uFlags & 1) {
      if (ulIn >= ulLength) break;
      if (!put(pSource[ulIn++])) return FAILED;
    } else {
      // There is no end mark, so running out of input ends the decoding normally.
      if (ulIn + 2 > ulLength) break;
      const int i = pSource[ulIn] | ((pSource[ulIn + 1] & 0xF0) << 4);
      const int j = (pSource[ulIn + 1] & 0x0F) + THRESHOLD;
      ulIn += 2;
      // j is the length less one, hence the <=. Going through put updates the ring at each step,
      // so a match may read bytes it has just written.
      for (int k = 0; k <= j; ++k)
        if (!put(m_aucText[(i + k) & (N - 1)])) return FAILED;
    }
  }
  return ulOut;
}
