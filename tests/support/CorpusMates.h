// The orthodox direct mates of the shared corpus in at most four moves, each with every key: the
// first moves that force mate within N moves, in long algebraic text (sources in the comments).
#pragma once

struct TMateCase {
    const char* Fen;
    int N;
    const char* Keys;  // every first move that mates within N moves; "-" none
};

inline constexpr TMateCase kCorpusMates[] = {
    {"8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2, "a7f2"},  // BEISPIEL/castling.inp#1
    {"5Q2/8/2P1pP2/4k3/4P3/8/4N3/R3K2R w KQ - 0 1", 3, "f8e7"},  // BEISPIEL/castling.inp#3
    {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, "h1h3"},  // BEISPIEL/castling.inp#4
    {"8/8/pQ6/p1P5/P1p5/5p2/2k2P2/R3K3 w Q - 0 1", 3, "b6f6"},  // BEISPIEL/castling.inp#5
    {"4Q3/8/8/3pP3/3p1BN1/4p2P/6k1/4K2R w K - 0 1", 3, "e8c6"},  // BEISPIEL/castling.inp#7
    {"3b4/8/8/8/1p1P1p1p/5P1p/8/RRBNK1k1 w Q - 0 1", 4, "b1b2"},  // BEISPIEL/castling.inp#8
    {"2n1k2r/R2R2p1/2P1K2p/8/8/8/8/8 w k - 0 1", 4, "d7d8"},  // BEISPIEL/castling.inp#9
    {"8/2Pp4/8/N1P5/4p3/P1k5/8/R3K3 w Q - 0 1", 3, "e1c1"},  // BEISPIEL/castling.inp#10
    {"B3k2r/2pp1p1p/1p3B2/1np1p2p/Q7/8/8/R3K3 w Qk - 0 1", 4, "a8h1"},  // BEISPIEL/castling.inp#12
    {"r3k3/2Qp3R/1p6/1b2K3/4p3/8/5p2/8 w q - 0 1", 4, "e5d4"},  // BEISPIEL/castling.inp#13
    {"nk6/brpp2p1/brp4p/1p6/8/8/8/4K2R w - - 0 1", 2, "h1f1"},  // BEISPIEL/castling.inp#14
    {"1b3q1n/2pb2r1/4P3/r3pp2/3PP2p/P1NkPNP1/Q2B4/R3K2R w KQ - 0 1", 3, "d4d5"},  // BEISPIEL/castling.inp#15
    {"5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1", 4, "e1c1"},  // BEISPIEL/castling.inp#17
    {"5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 w - - 0 1", 2, "b5d6"},  // BEISPIEL/cirsquar.inp#4a
    {"5r2/2P1p3/1K1k2N1/1bN1p1p1/2P1P1pB/6PB/5P2/5r1R w - - 0 1", 2, "f2f4"},  // BEISPIEL/ep.inp#1
    {"7R/7p/5P1k/4PKpP/8/8/8/8 w - g6 0 1", 2, "h5g6"},  // BEISPIEL/ep.inp#3
    {"2b1r1nr/3p1K1k/4pp1b/6pP/3qn2p/4pp2/6p1/8 w - g6 0 1", 1, "h5g6"},  // BEISPIEL/ep.inp#4
    {"7N/2pp2pP/3Bk1p1/2PpPpK1/4N2P/2P3P1/3P1P2/4RB2 w - f6 0 1", 2, "e5f6"},  // BEISPIEL/ep.inp#6a
    {"7N/3pp1pP/3Bk1p1/2PpPpK1/4N2P/2P3P1/3P1P2/4RB2 w - f6 0 1", 2, "e4f6 e5f6"},  // BEISPIEL/ep.inp#6b
    {"1b3NrR/P1pp2pK/1p2p1RQ/5pP1/1P3pk1/1P6/2PPP2P/N7 w - f6 0 1", 4, "g5f6"},  // BEISPIEL/ep.inp#10
    {"7n/2p1Pp2/2PppRp1/2pk2P1/B1Np4/3Kp3/4P3/8 w - - 0 1", 2, "e7e8n"},  // BEISPIEL/twin.inp#3a
    {"6N1/5N2/K7/P1B1nQn1/4rpr1/4pkp1/6R1/7B w - - 0 1", 2, "g8f6"},  // BEISPIEL/twin.inp#9a
    {"6b1/Qp1PPqp1/n2K1pPB/2N3R1/4p1P1/1P2k1nB/1PR1pN1b/4r1r1 w - - 0 1", 2, "c2c3"},  // BEISPIEL/twin.inp#10a
    {"3Q3K/8/3n4/4P3/p2kP3/P5NR/1R3p1B/5B1N w - - 0 1", 2, "b2f2"},  // BEISPIEL/twin.inp#11a
    {"3Q3K/8/3n4/2P5/p2kP3/P5NR/1R3p1B/5B1N w - - 0 1", 2, "h1f2"},  // BEISPIEL/twin.inp#11b
    {"3K1NR1/5PPB/8/3pN1k1/6P1/6R1/3P4/4B3 w - - 0 1", 2, "d2d4"},  // BEISPIEL/twin.inp#12a
    {"2Q1b2K/2p3B1/1R6/4N1pp/2rk4/1pNp2P1/2pp2P1/8 w - - 0 1", 2, "c8e6"},  // BEISPIEL/twin.inp#22a
    {"2Q1b2K/2p3B1/1R6/4N1pp/2pk4/1pNr2P1/2pp2P1/8 w - - 0 1", 2, "c8f5"},  // BEISPIEL/twin.inp#22b
    {"5RK1/8/3p1N1p/3P3R/5k2/3r1r2/5P2/1B3Q2 w - - 0 1", 2, "f1e2"},  // BEISPIEL/twin.inp#23a
    {"4KR2/8/3p1N1p/3P3R/5k2/3r1r2/5P2/1B3Q2 w - - 0 1", 2, "f1g2"},  // BEISPIEL/twin.inp#23b
    {"k3N3/P7/K7/8/8/8/8/8 w - - 0 1", 1, "e8c7"},  // TESTS/battle_play.inp#2
    {"k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 2, "a6b6 e8c7"},  // TESTS/battle_play.inp#6
    {"k7/P1p5/1K6/8/N7/8/8/8 w - - 0 1", 2, "b6a6"},  // TESTS/battle_play.inp#10
    {"1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1", 2, "c6c5"},  // TESTS/battle_play.inp#11
    {"1k6/8/K1R5/2n5/8/8/8/8 w - - 0 1", 2, "c6c5"},  // TESTS/battle_play.inp#12
    {"k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1", 3, "b2c3"},  // TESTS/battle_play.inp#14
    {"8/5P1k/5K2/8/8/8/8/8 w - - 0 1", 2, "f7f8r"},  // REGRESSIONS/4_57_to_4_59.inp#1
    {"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3, "-"},  // REGRESSIONS/4_75_to_4_77.inp#1
};
