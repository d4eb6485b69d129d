UTF-8


1 #2 AllSolutions
//#TAGS
//#sample
{
	Description: Sample problem: White to play and mate in 2
	FEN: 5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2
	Answer:  Nb5:d6
}

2 #2 AllSolutions
//#TAGS
//#sample
{
	Description: Sample problem: White to play and mate in 2
	FEN: 7n/2p1Pp2/2PppRp1/2pk2P1/B1Np4/3Kp3/4P3/8
	Answer:  e7-e8N
}

3 #2 AllSolutions
//#TAGS
//#sample
{
	Description: Sample problem: White to play and mate in 2
	FEN: 6N1/5N2/K7/P1B1nQn1/4rpr1/4pkp1/6R1/7B
	Answer:  Ng8-f6
}

4 #2 AllSolutions
//#TAGS
//#sample
{
	Description: Sample problem: White to play and mate in 2
	FEN: 3Q3K/8/3n4/4P3/p2kP3/P5NR/1R3p1B/5B1N
	Answer:  Rb2:f2
}

5 #3 AllSolutions
//#TAGS
//#sample
{
	Description: Sample problem: White to play and mate in 3
	FEN: 8/8/8/8/R7/2k5/8/4K2R
	Answer:  Rh1-h3
}

6 #3 AllSolutions
//#TAGS
//#sample
{
	Description: Sample problem: White to play and mate in 3
	FEN: k3n3/P7/K1p1N3/8/8/2p5/1P6/8
	Answer:  b2:c3
}

7 #4 AllSolutions
//#TAGS
//#sample
{
	Description: Sample problem: White to play and mate in 4 (castling is allowed)
	FEN: 5k2/7R/8/Pn6/8/8/8/R3K3
	Answer:  0-0-0
}

8 #4 AllSolutions
//#TAGS
//#sample
{
	Description: Sample problem: White to play and mate in 4 (Black may castle)
	FEN: 2n1k2r/R2R2p1/2P1K2p/8/8/8/8/8
	Answer:  Rd7-d8
}
