// The mates in five and six of the key-set fixture (tests/fixtures/more-direct-mates.tsv) that an
// all-solutions solve in quick mode on one thread finished in under three seconds in a Release build (the
// time measured by bench/keyset_bench.sh with each; "case" counts the fixture's problems from 1), with
// every key, for the ordinary test run. The slow program solves the rest of the fixture and checks that each
// of these is in it.
#pragma once
#include "tests/support/CorpusMates.h"

inline constexpr TMateCase kQuickKeySets[] = {
    {"k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1", 5, "c6c7"},  // case 1, 45 ms
    {"5R2/2K5/1pP5/4k2p/3pp3/2p5/B4N1b/n1R1B2b w - - 0 1", 5, "c1c3"},  // case 2, 662 ms
    {"k4n2/2Q5/2K5/3B4/1q6/8/8/8 w - - 0 1", 5, "d5g2"},  // case 3, 255 ms
    {"4B2n/1r2Rr2/p1P2Pp1/2p1N3/5P1b/1pRP1p2/1P2kPp1/2K2bB1 w - - 0 1", 5, "d3d4"},  // case 4, 1448 ms
    {"4b3/2N1P1Bn/3p2pP/n2N1kP1/6R1/7B/7p/1Kb5 w - - 0 1", 5, "g7d4"},  // case 6, 2293 ms
    {"3krb2/1p2p1p1/pP2B3/5p2/1pKN3q/1P1R1p2/2PP2P1/3r4 w - - 0 1", 5, "g2g4"},  // case 7, 892 ms
    {"3k4/3p4/3K4/8/3N1P2/8/1P6/3R4 w - - 0 1", 5, "d4e6"},  // case 8, 184 ms
    {"k1K5/rr1p4/p2P4/Pp5p/8/5Qp1/6Bp/6b1 w - - 0 1", 5, "f3g3 g2h3"},  // case 9, 414 ms
    {"6B1/8/6n1/4N3/2PkNBK1/3P2P1/r2P4/8 w - - 0 1", 5, "f4e3"},  // case 10, 154 ms
    {"8/1N6/8/4k1P1/6PR/3K3N/B7/8 w - - 0 1", 5, "a2d5"},  // case 12, 171 ms
    {"k1K5/8/2P5/1N2N3/7b/8/8/8 w - - 0 1", 5, "e5d3"},  // case 13, 71 ms
    {"5K1k/7b/3P2p1/8/7R/5n2/8/8 w - - 0 1", 5, "d6d7"},  // case 14, 74 ms
    {"3b3k/7P/6K1/6P1/8/8/1N6/8 w - - 0 1", 5, "b2c4"},  // case 15, 10 ms
    {"b7/3pK1p1/3P2B1/8/2p2P2/2p1Pk1P/2p2Pp1/2N3B1 w - - 0 1", 5, "g6c2"},  // case 16, 122 ms
    {"8/1Kp4p/1pP1p3/1k1p4/1P1P1Rpp/pPP5/P7/8 w - - 0 1", 5, "f4f8"},  // case 17, 60 ms
    {"1nb2K2/3p4/p2p3p/3pk3/6np/3Qp2N/6P1/1B6 w - - 0 1", 5, "g2g3"},  // case 19, 1362 ms
    {"1B6/1B6/8/1k6/8/1K6/1P6/8 w - - 0 1", 5, "b8a7"},  // case 20, 73 ms
    {"2brk3/3p4/3p1Q1p/5K2/4N3/b1p1R3/1Pq2P1n/r7 w - - 0 1", 5, "f5f4"},  // case 21, 825 ms
    {"r4b2/1pB1pK2/pP6/Npk3p1/np2P3/1B1p4/3PN3/8 w - - 0 1", 5, "a5b7"},  // case 22, 201 ms
    {"n4K2/rp4Bk/3P4/p1p3pp/8/1B2pp1N/1r6/2b5 w - - 0 1", 5, "d6d7"},  // case 23, 2964 ms
    {"8/4p3/p3K2p/Pp2R1pP/pP1k2P1/4p3/P3P3/1N6 w - - 0 1", 5, "a2a3"},  // case 25, 38 ms
    {"k1N5/1r6/N1K5/8/8/6p1/2P3B1/8 w - - 0 1", 5, "c6d5"},  // case 27, 159 ms
    {"k1N5/4p3/1R6/4P3/1P6/8/8/3K4 w - - 0 1", 5, "b4b5"},  // case 28, 46 ms
    {"3K4/1p3p2/1P3P2/8/4RB1p/3B1p1p/5kp1/6bb w - - 0 1", 5, "e4e5"},  // case 29, 380 ms
    {"kn6/3p4/nPpP1p2/R1N2B2/p3K3/8/P7/8 w - - 0 1", 5, "e4f3"},  // case 30, 104 ms
    {"5B2/1Rr1pP1n/2p3KP/2k3PR/1p1bP3/1bP5/3N4/3n1Q1q w - - 0 1", 5, "d2b3"},  // case 31, 40 ms
    {"3N1q1Q/3n4/1Bp5/1P1Bp3/2K3pr/2P3kp/1rR1Pp1N/5b2 w - - 0 1", 5, "h2f1"},  // case 32, 8 ms
    {"8/8/3p2p1/3Pk1Pp/1BK4P/4pPP1/4P3/8 w - - 0 1", 5, "b4e1"},  // case 34, 7 ms
    {"8/8/n7/8/7p/2p1QKpN/2rpn1P1/2qb1kbR w - - 0 1", 5, "e3d3"},  // case 35, 12 ms
    {"6b1/6K1/6N1/6k1/5R1R/6B1/5nrn/6r1 w - - 0 1", 5, "h4g4"},  // case 36, 2381 ms
    {"6R1/8/8/4N3/2p4k/2P5/6P1/1K6 w - - 0 1", 5, "e5d7"},  // case 37, 103 ms
    {"3R4/4p3/3P2B1/8/3P4/KQP5/ppp1p3/qkrbN3 w - - 0 1", 5, "b3e6 d8b8 d8d7 d8h8"},  // case 39, 922 ms
    {"8/8/2B1N3/3rp3/4k2K/7Q/2r3Pn/1b1N4 w - - 0 1", 5, "h4h5"},  // case 40, 1152 ms
    {"3k4/2pPp1n1/2K1p2b/1p2P1p1/bP1N1pP1/1p3Pp1/1P4P1/6B1 w - - 0 1", 5, "d4e2"},  // case 41, 11 ms
    {"B6B/8/2p5/Q2pN3/KN3q2/3Rp3/PP2pbpn/4kn1R w - - 0 1", 5, "a4a3"},  // case 43, 901 ms
    {"8/8/8/1K1k1B1p/P1N3P1/1P2B2p/1P5P/8 w - - 0 1", 5, "b5b6 e3f4"},  // case 44, 353 ms
    {"8/8/3Q2p1/bBP1K1P1/4PB2/pPpNp1P1/R1nkp2R/1n1b4 w - - 0 1", 5, "e5d5"},  // case 45, 1350 ms
    {"8/4p2N/p3P3/1B6/8/pp1P1K1p/1p5k/1R6 w - - 0 1", 6, "h7g5"},  // case 52, 1373 ms
    {"8/8/6R1/8/P5R1/P7/p5n1/k1K5 w - - 0 1", 6, "g4d4"},  // case 53, 761 ms
    {"8/4n3/4p3/4P2b/1p6/kp2PN1B/1N1PP3/K7 w - - 0 1", 6, "h3e6"},  // case 54, 616 ms
    {"1n6/1Q6/3prp2/1N1p1b2/1k2pp2/8/1p1pK2N/4R2R w - - 0 1", 6, "b5d4"},  // case 55, 951 ms
    {"8/8/8/8/2B5/5kBK/8/6B1 w - - 0 1", 6, "c4f1"},  // case 58, 2468 ms
    {"8/8/4p1P1/3pP1pb/B1p1Ppp1/2PR2P1/2P2p2/3K1knQ w - - 0 1", 6, "d3d5"},  // case 59, 1199 ms
    {"rb5n/pp3B2/2pp2p1/2Nbp3/2pN4/8/4P2p/5K1k w - - 0 1", 6, "e2e4"},  // case 60, 1427 ms
    {"8/R2p4/1p1B2p1/3BRp1q/bp2P1pr/kp5P/1p6/1K6 w - - 0 1", 6, "d5c6"},  // case 62, 1860 ms
    {"k7/Pp6/1p6/1p3B2/1p3K2/1p6/8/R7 w - - 0 1", 6, "f5b1"},  // case 63, 343 ms
    {"1b6/8/4pp2/1pQbkp2/5p2/5P2/4K3/8 w - - 0 1", 6, "e2d2"},  // case 65, 160 ms
    {"4k3/2K5/4P1N1/8/4n1N1/8/8/8 w - - 0 1", 6, "c7c8"},  // case 66, 203 ms
    {"8/8/N4p2/K1Np3b/2kp4/p3r3/2B5/B7 w - - 0 1", 6, "c5b7"},  // case 68, 2159 ms
    {"8/4p1p1/4P1P1/8/8/8/4pQpp/4Kbrk w - - 0 1", 6, "f2f6"},  // case 70, 4 ms
    {"3k1KRB/3p1PP1/B1pP4/2P5/p7/8/8/8 w - - 0 1", 6, "a6c4"},  // case 72, 8 ms
    {"4k2n/P3B3/1p5P/2pK1p2/2B5/q7/8/3Q4 w - - 0 1", 6, "d5c6"},  // case 75, 2807 ms
    {"1N4r1/6n1/Np5n/pP1p3p/5p2/2PPkP2/2KR2P1/8 w - - 0 1", 6, "a6c7"},  // case 77, 2156 ms
    {"8/4p3/1N2N3/8/5K2/2pk1P2/2prrpP1/2BbbB2 w - - 0 1", 6, "f4f5"},  // case 78, 414 ms
    {"2N3K1/1r1p4/3Pk3/2R2p2/1PP2p2/4pP1p/1B2P2P/8 w - - 0 1", 6, "c5e5"},  // case 80, 572 ms
};
