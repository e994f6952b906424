/*
 * Defines one compile-time FieldDescriptor per field, each built from a six-part comma-separated
 * text whose last part repeats the constant's own identifier. kAll gathers them all, and find
 * looks one up by short name with a binary search. Because find relies on std::lower_bound, kAll
 * must stay sorted by name under plain byte comparison. A new constant therefore goes both here
 * and into kAll at its sorted place. If it is left out of kAll, find returns nullptr for it; if it
 * is put in out of order, lookups of other names can fail too.
 */
#pragma once
// MBREPOSITORY: the field descriptors that the program names, one constant per field,
// called by the field's short name. Every part of the program reads its fields
// through these constants; a field used nowhere in the code is reached through the
// run-time dictionary by short name instead (repository_dictionary.h).

#include <algorithm>
#include <string_view>

#include "foundation/field_descriptor.h"

namespace mbc::MBREPOSITORY {

// clang-format off
inline constexpr FieldDescriptor F001{"FISX$,00006,05,2,1,F001"};
// Each constant added below needs a matching entry in kAll, placed in the byte order of its name.
inline constexpr FieldDescriptor F020{"FISX$,00161,05,2,0,F020"};
inline constexpr FieldDescriptor F039{"FISX$,00201,10,2,0,F039"};
inline constexpr FieldDescriptor F044{"FISX$,00197,01,N,0,F044"};
inline constexpr FieldDescriptor F161{"FISX$,00321,04,D,0,F161"};
inline constexpr FieldDescriptor P001{"DIPX$,00003,10,A,0,P001"};
inline constexpr FieldDescriptor P002{"DIPX$,09515,30,A,0,P002"};
inline constexpr FieldDescriptor P003{"DIPX$,09545,30,A,0,P003"};
inline constexpr FieldDescriptor P004{"DIPX$,00048,16,A,0,P004"};
inline constexpr FieldDescriptor P005{"DIPX$,04201,08,D,0,P005"};
inline constexpr FieldDescriptor P006{"DIPX$,00359,20,A,0,P006"};
inline constexpr FieldDescriptor P009{"DIPX$,00301,20,A,0,P009"};
inline constexpr FieldDescriptor P010{"DIPX$,00324,30,A,0,P010"};
inline constexpr FieldDescriptor P011{"DIPX$,00321,03,A,0,P011"};
inline constexpr FieldDescriptor P013{"DIPX$,04209,08,D,0,P013"};
inline constexpr FieldDescriptor P017{"DIPX$,04225,08,D,0,P017"};
inline constexpr FieldDescriptor P018{"DIPX$,00081,08,A,0,P018"};
inline constexpr FieldDescriptor P021{"DIPX$,01799,01,A,0,P021"};
inline constexpr FieldDescriptor P023{"DIPX$,01791,08,2,0,P023"};
inline constexpr FieldDescriptor P027{"DIPX$,04233,06,D,0,P027"};
inline constexpr FieldDescriptor P029{"DIPX$,00131,02,N,0,P029"};
inline constexpr FieldDescriptor P032{"DIPX$,00218,01,N,0,P032"};
inline constexpr FieldDescriptor P039{"DIPX$,00064,12,A,0,P039"};
inline constexpr FieldDescriptor P045{"DIPX$,00216,01,N,0,P045"};
inline constexpr FieldDescriptor P050{"DIPX$,00217,01,N,0,P050"};
inline constexpr FieldDescriptor P054{"DIPX$,00223,01,N,0,P054"};
inline constexpr FieldDescriptor P057{"DIPX$,00201,10,A,0,P057"};
inline constexpr FieldDescriptor P058{"DIPX$,03563,13,5,0,P058"};
inline constexpr FieldDescriptor P060{"DIPX$,03589,13,5,0,P060"};
inline constexpr FieldDescriptor P061{"DIPX$,03602,13,5,0,P061"};
inline constexpr FieldDescriptor P062{"DIPX$,03615,13,5,0,P062"};
inline constexpr FieldDescriptor P063{"DIPX$,03628,13,5,0,P063"};
inline constexpr FieldDescriptor P064{"DIPX$,03641,13,5,0,P064"};
inline constexpr FieldDescriptor P065{"DIPX$,03654,13,5,0,P065"};
inline constexpr FieldDescriptor P066{"DIPX$,03667,13,5,0,P066"};
inline constexpr FieldDescriptor P067{"DIPX$,03680,13,5,0,P067"};
inline constexpr FieldDescriptor P083{"DIPX$,00278,01,N,0,P083"};
inline constexpr FieldDescriptor P093{"DIPX$,00399,01,N,0,P093"};
inline constexpr FieldDescriptor P094{"DIPX$,00092,01,N,0,P094"};
inline constexpr FieldDescriptor P101{"DIPX$,00236,01,N,0,P101"};
inline constexpr FieldDescriptor P102{"DIPX$,01037,04,A,0,P102"};
inline constexpr FieldDescriptor P107{"DIPX$,02967,01,N,0,P107"};
inline constexpr FieldDescriptor P111{"DIPX$,01493,08,2,0,P111"};
inline constexpr FieldDescriptor P112{"DIPX$,00177,04,2,0,P112"};
inline constexpr FieldDescriptor P113{"DIPX$,00181,04,2,0,P113"};
inline constexpr FieldDescriptor P114{"DIPX$,00271,01,N,0,P114"};
inline constexpr FieldDescriptor P117{"DIPX$,00274,01,N,0,P117"};
inline constexpr FieldDescriptor P118{"DIPX$,00275,01,N,0,P118"};
inline constexpr FieldDescriptor P124{"DIPX$,00079,02,A,0,P124"};
inline constexpr FieldDescriptor P138{"DIPX$,03863,03,A,0,P138"};
inline constexpr FieldDescriptor P152{"DIPX$,00232,01,N,0,P152"};
inline constexpr FieldDescriptor P157{"DIPX$,00391,01,N,0,P157"};
inline constexpr FieldDescriptor P158{"DIPX$,03903,01,A,0,P158"};
inline constexpr FieldDescriptor P160{"DIPX$,03904,01,N,0,P160"};
inline constexpr FieldDescriptor P173{"DIPX$,02409,03,N,0,P173"};
inline constexpr FieldDescriptor P176{"DIPX$,00006,03,N,1,P176"};
inline constexpr FieldDescriptor P177{"DIPX$,00009,04,N,1,P177"};
inline constexpr FieldDescriptor P178{"DIPX$,14446,08,2,0,P178"};
inline constexpr FieldDescriptor P179{"DIPX$,14454,08,2,0,P179"};
inline constexpr FieldDescriptor P182{"DIPX$,00202,01,N,0,P182"};
inline constexpr FieldDescriptor P187{"DIPX$,00207,01,N,0,P187"};
inline constexpr FieldDescriptor P188{"DIPX$,00208,01,N,0,P188"};
inline constexpr FieldDescriptor P196{"DIPX$,00185,08,2,1,P196"};
inline constexpr FieldDescriptor P198{"DIPX$,03823,13,5,1,P198"};
inline constexpr FieldDescriptor P201{"DIPX$,00609,03,N,1,P201"};
inline constexpr FieldDescriptor P203{"DIPX$,04287,08,D,1,P203"};
inline constexpr FieldDescriptor P204{"DIPX$,04295,08,D,1,P204"};
inline constexpr FieldDescriptor P208{"DIPX$,00769,08,5,1,P208"};
inline constexpr FieldDescriptor P221{"DIPX$,01413,08,2,1,P221"};
inline constexpr FieldDescriptor P240{"DIPX$,01651,10,2,1,P240"};
inline constexpr FieldDescriptor P241{"DIPX$,01661,10,2,1,P241"};
inline constexpr FieldDescriptor P250{"DIPX$,01801,10,2,1,P250"};
inline constexpr FieldDescriptor P251{"DIPX$,01811,10,5,1,P251"};
inline constexpr FieldDescriptor P253{"DIPX$,01841,10,2,1,P253"};
inline constexpr FieldDescriptor P254{"DIPX$,01851,10,2,1,P254"};
inline constexpr FieldDescriptor P255{"DIPX$,01861,10,2,1,P255"};
inline constexpr FieldDescriptor P256{"DIPX$,01871,10,2,1,P256"};
inline constexpr FieldDescriptor P257{"DIPX$,01881,10,2,1,P257"};
inline constexpr FieldDescriptor P258{"DIPX$,01901,10,2,1,P258"};
inline constexpr FieldDescriptor P259{"DIPX$,01911,10,2,1,P259"};
inline constexpr FieldDescriptor P260{"DIPX$,01941,10,2,1,P260"};
inline constexpr FieldDescriptor P281{"DIPX$,02861,01,N,1,P281"};
inline constexpr FieldDescriptor P282{"DIPX$,02936,06,2,1,P282"};
inline constexpr FieldDescriptor P283{"DIPX$,02942,06,2,1,P283"};
inline constexpr FieldDescriptor P284{"DIPX$,02948,06,2,1,P284"};
inline constexpr FieldDescriptor P285{"DIPX$,02954,06,2,1,P285"};
inline constexpr FieldDescriptor P289{"DIPX$,01461,08,2,1,P289"};
inline constexpr FieldDescriptor P322{"DIPX$,00703,02,N,1,P322"};
inline constexpr FieldDescriptor P353{"DIPX$,00401,13,5,0,P353"};
inline constexpr FieldDescriptor P354{"DIPX$,00414,13,5,0,P354"};
inline constexpr FieldDescriptor P355{"DIPX$,00427,13,5,0,P355"};
inline constexpr FieldDescriptor P359{"DIPX$,00001,02,N,1,P359"};
inline constexpr FieldDescriptor P401{"DIPX$,04016,03,A,0,P401"};
inline constexpr FieldDescriptor P415{"DIPX$,04636,01,N,0,P415"};
inline constexpr FieldDescriptor P444{"DIPX$,01640,01,N,1,P444"};
inline constexpr FieldDescriptor P446{"DIPX$,02309,04,A,0,P446"};
inline constexpr FieldDescriptor P447{"DIPX$,02430,01,N,0,P447"};
inline constexpr FieldDescriptor P467{"DIPX$,00136,04,2,0,P467"};
inline constexpr FieldDescriptor P559{"DIPX$,02760,05,2,1,P559"};
inline constexpr FieldDescriptor P575{"DIPX$,09783,01,N,0,P575"};
inline constexpr FieldDescriptor P620{"DIPX$,10364,05,2,0,P620"};
inline constexpr FieldDescriptor P724{"DIPX$,11245,08,2,0,P724"};
inline constexpr FieldDescriptor P757{"DIPX$,11532,01,N,0,P757"};
inline constexpr FieldDescriptor P766{"DIPX$,11630,03,N,0,P766"};
inline constexpr FieldDescriptor P768{"DIPX$,11634,01,N,0,P768"};
inline constexpr FieldDescriptor P795{"DIPX$,12180,30,A,0,P795"};
inline constexpr FieldDescriptor P821{"DIPX$,12572,01,A,0,P821"};
inline constexpr FieldDescriptor P850{"DIPX$,12929,08,2,0,P850"};
inline constexpr FieldDescriptor P851{"DIPX$,12937,08,2,0,P851"};
inline constexpr FieldDescriptor P866{"DIPX$,13015,08,D,0,P866"};
inline constexpr FieldDescriptor P921{"DIPX$,13852,01,N,0,P921"};
// Under byte comparison, PA13 sorts after P921 because 'A' (0x41) is greater than '9' (0x39). That
// is why it stands last among the P names in kAll.
inline constexpr FieldDescriptor PA13{"DIPX$,14601,01,N,0,PA13"};
inline constexpr FieldDescriptor Q004{"DIPX$,00961,08,2,0,Q004"};
inline constexpr FieldDescriptor Q013{"DIPX$,01019,09,2,0,Q013"};
inline constexpr FieldDescriptor Q014{"DIPX$,01028,09,2,0,Q014"};
inline constexpr FieldDescriptor Q021{"DIPX$,01179,08,2,0,Q021"};
inline constexpr FieldDescriptor Q022{"DIPX$,01187,08,2,0,Q022"};
inline constexpr FieldDescriptor Q039{"DIPX$,01551,10,2,0,Q039"};
inline constexpr FieldDescriptor Q046{"DIPX$,02601,10,2,0,Q046"};
inline constexpr FieldDescriptor Q052{"DIPX$,01821,10,2,0,Q052"};
inline constexpr FieldDescriptor Q053{"DIPX$,00689,08,2,0,Q053"};
inline constexpr FieldDescriptor Q054{"DIPX$,01581,10,2,0,Q054"};
inline constexpr FieldDescriptor Q055{"DIPX$,01611,10,2,0,Q055"};
inline constexpr FieldDescriptor Q056{"DIPX$,01621,10,2,0,Q056"};
inline constexpr FieldDescriptor Q057{"DIPX$,01429,08,2,0,Q057"};
inline constexpr FieldDescriptor Q088{"DIPX$,02171,10,2,0,Q088"};
inline constexpr FieldDescriptor Q089{"DIPX$,02181,10,2,0,Q089"};
inline constexpr FieldDescriptor Q090{"DIPX$,02191,10,2,0,Q090"};
inline constexpr FieldDescriptor Q129{"DIPX$,03456,10,2,0,Q129"};
inline constexpr FieldDescriptor Q131{"DIPX$,00809,08,2,0,Q131"};
inline constexpr FieldDescriptor Q132{"DIPX$,00817,08,2,0,Q132"};
inline constexpr FieldDescriptor Q134{"DIPX$,00825,08,2,0,Q134"};
inline constexpr FieldDescriptor Q135{"DIPX$,00833,08,2,0,Q135"};
inline constexpr FieldDescriptor Q137{"DIPX$,01891,10,2,0,Q137"};
inline constexpr FieldDescriptor Q138{"DIPX$,01421,08,2,0,Q138"};
inline constexpr FieldDescriptor Q139{"DIPX$,01365,08,2,0,Q139"};
inline constexpr FieldDescriptor Q162{"DIPX$,00585,08,2,0,Q162"};
inline constexpr FieldDescriptor Q163{"DIPX$,00593,08,2,0,Q163"};
inline constexpr FieldDescriptor Q167{"DIPX$,00390,01,N,0,Q167"};
inline constexpr FieldDescriptor Q173{"DIPX$,01671,10,2,0,Q173"};
inline constexpr FieldDescriptor Q174{"DIPX$,00849,08,2,0,Q174"};
inline constexpr FieldDescriptor Q189{"DIPX$,04869,10,2,0,Q189"};
inline constexpr FieldDescriptor Q204{"DIPX$,04779,10,2,0,Q204"};
inline constexpr FieldDescriptor Q224{"DIPX$,01437,08,2,0,Q224"};
inline constexpr FieldDescriptor Q225{"DIPX$,01333,08,2,0,Q225"};
inline constexpr FieldDescriptor Q226{"DIPX$,01341,08,2,0,Q226"};
inline constexpr FieldDescriptor Q227{"DIPX$,01349,08,2,0,Q227"};
inline constexpr FieldDescriptor Q228{"DIPX$,01357,08,2,0,Q228"};
inline constexpr FieldDescriptor Q236{"DIPX$,02021,10,2,0,Q236"};
inline constexpr FieldDescriptor Q252{"DIPX$,02321,10,2,0,Q252"};
inline constexpr FieldDescriptor Q256{"DIPX$,02331,10,2,0,Q256"};
inline constexpr FieldDescriptor Q262{"DIPX$,02091,10,2,0,Q262"};
inline constexpr FieldDescriptor Q277{"DIPX$,14785,08,2,0,Q277"};
inline constexpr FieldDescriptor Q365{"DIPX$,03027,10,2,0,Q365"};
inline constexpr FieldDescriptor Q401{"DIPX$,05001,35,A,1,Q401"};
inline constexpr FieldDescriptor Q648{"DIPX$,09063,08,2,0,Q648"};
inline constexpr FieldDescriptor Q649{"DIPX$,09071,08,2,0,Q649"};
inline constexpr FieldDescriptor Q650{"DIPX$,09079,08,2,0,Q650"};
inline constexpr FieldDescriptor Q651{"DIPX$,09087,08,2,0,Q651"};
inline constexpr FieldDescriptor Q652{"DIPX$,09095,08,2,0,Q652"};
inline constexpr FieldDescriptor Q653{"DIPX$,09103,08,2,0,Q653"};
inline constexpr FieldDescriptor Q657{"DIPX$,09135,08,2,0,Q657"};
inline constexpr FieldDescriptor Q665{"DIPX$,09952,08,2,0,Q665"};
inline constexpr FieldDescriptor Q666{"DIPX$,09960,08,2,0,Q666"};
inline constexpr FieldDescriptor Q668{"DIPX$,09976,08,2,0,Q668"};
inline constexpr FieldDescriptor Q741{"DIPX$,11277,08,2,0,Q741"};
inline constexpr FieldDescriptor Q898{"DIPX$,12770,08,2,0,Q898"};
inline constexpr FieldDescriptor Q973{"DIPX$,14168,08,2,0,Q973"};
inline constexpr FieldDescriptor Q978{"DIPX$,14206,10,2,0,Q978"};
inline constexpr FieldDescriptor S004{"SETX$,00006,05,2,0,S004"};
inline constexpr FieldDescriptor S080{"SETX$,00450,05,2,0,S080"};
inline constexpr FieldDescriptor T001{"DITX$,00003,03,N,0,T001"};
inline constexpr FieldDescriptor T002{"DITX$,00006,30,A,0,T002"};
inline constexpr FieldDescriptor T003{"DITX$,01451,10,A,0,T003"};
inline constexpr FieldDescriptor T004{"DITX$,00052,30,A,0,T004"};
inline constexpr FieldDescriptor T006{"DITX$,00087,20,A,0,T006"};
inline constexpr FieldDescriptor T012{"DITX$,00036,16,A,0,T012"};
inline constexpr FieldDescriptor T018{"DITX$,00226,13,A,0,T018"};
inline constexpr FieldDescriptor T030{"DITX$,01503,04,D,0,T030"};
inline constexpr FieldDescriptor T038{"DITX$,01507,08,A,0,T038"};
inline constexpr FieldDescriptor T039{"DITX$,01515,08,A,0,T039"};
inline constexpr FieldDescriptor T040{"DITX$,01523,08,A,0,T040"};
inline constexpr FieldDescriptor T041{"DITX$,01531,08,A,0,T041"};
inline constexpr FieldDescriptor T042{"DITX$,01539,08,A,0,T042"};
inline constexpr FieldDescriptor T043{"DITX$,01547,08,A,0,T043"};
inline constexpr FieldDescriptor T045{"DITX$,01251,13,A,0,T045"};
inline constexpr FieldDescriptor T046{"DITX$,01264,13,A,0,T046"};
inline constexpr FieldDescriptor T047{"DITX$,00958,13,A,0,T047"};
inline constexpr FieldDescriptor T048{"DITX$,00971,13,A,0,T048"};
inline constexpr FieldDescriptor T049{"DITX$,00984,13,A,0,T049"};
inline constexpr FieldDescriptor T050{"DITX$,01421,13,A,0,T050"};
inline constexpr FieldDescriptor T051{"DITX$,01216,13,A,0,T051"};
inline constexpr FieldDescriptor T067{"DITX$,01377,04,A,0,T067"};
inline constexpr FieldDescriptor T079{"DITX$,01587,13,A,0,T079"};
inline constexpr FieldDescriptor T080{"DITX$,01600,13,A,0,T080"};
inline constexpr FieldDescriptor T255{"DITX$,01966,08,A,0,T255"};
inline constexpr FieldDescriptor T256{"DITX$,01974,08,A,0,T256"};
inline constexpr FieldDescriptor T257{"DITX$,01982,08,A,0,T257"};
inline constexpr FieldDescriptor T261{"DITX$,00001,02,N,1,T261"};
inline constexpr FieldDescriptor T306{"DITX$,02274,04,A,0,T306"};
inline constexpr FieldDescriptor T308{"DITX$,02279,04,A,0,T308"};
inline constexpr FieldDescriptor T310{"DITX$,02284,04,A,0,T310"};
inline constexpr FieldDescriptor T312{"DITX$,02289,04,A,0,T312"};
inline constexpr FieldDescriptor T314{"DITX$,02294,04,A,0,T314"};
inline constexpr FieldDescriptor T316{"DITX$,02299,04,A,0,T316"};
inline constexpr FieldDescriptor T318{"DITX$,02304,04,A,0,T318"};
inline constexpr FieldDescriptor T320{"DITX$,02309,04,A,0,T320"};
inline constexpr FieldDescriptor T322{"DITX$,02314,04,A,0,T322"};
inline constexpr FieldDescriptor T428{"DITX$,02541,15,N,0,T428"};
inline constexpr FieldDescriptor T463{"DITX$,02781,01,N,0,T463"};
inline constexpr FieldDescriptor T531{"DITX$,03356,30,A,0,T531"};
inline constexpr FieldDescriptor T532{"DITX$,03386,30,A,0,T532"};
inline constexpr FieldDescriptor T533{"DITX$,03416,30,A,0,T533"};
inline constexpr FieldDescriptor T534{"DITX$,03446,30,A,0,T534"};
inline constexpr FieldDescriptor T535{"DITX$,03476,30,A,0,T535"};
inline constexpr FieldDescriptor T536{"DITX$,03506,30,A,0,T536"};
inline constexpr FieldDescriptor T537{"DITX$,03536,30,A,0,T537"};
inline constexpr FieldDescriptor T538{"DITX$,03566,30,A,0,T538"};
inline constexpr FieldDescriptor T587{"DITX$,04265,01,N,0,T587"};
// Following the same byte order, TA47-TA55 come after T587 in kAll.
inline constexpr FieldDescriptor TA47{"DITX$,06376,12,A,0,TA47"};
inline constexpr FieldDescriptor TA48{"DITX$,06388,12,A,0,TA48"};
inline constexpr FieldDescriptor TA49{"DITX$,06400,12,A,0,TA49"};
inline constexpr FieldDescriptor TA50{"DITX$,06412,12,A,0,TA50"};
inline constexpr FieldDescriptor TA51{"DITX$,06424,12,A,0,TA51"};
inline constexpr FieldDescriptor TA52{"DITX$,06436,12,A,0,TA52"};
inline constexpr FieldDescriptor TA53{"DITX$,06448,12,A,0,TA53"};
inline constexpr FieldDescriptor TA54{"DITX$,06460,12,A,0,TA54"};
inline constexpr FieldDescriptor TA55{"DITX$,06472,12,A,0,TA55"};
inline constexpr FieldDescriptor Z001{"FOTX$,00004,03,N,0,Z001"};
inline constexpr FieldDescriptor Z002{"FOTX$,00007,18,A,0,Z002"};
inline constexpr FieldDescriptor Z011{"FOTX$,00041,01,N,0,Z011"};
inline constexpr FieldDescriptor Z012{"FOTX$,00042,01,N,0,Z012"};
inline constexpr FieldDescriptor Z015{"FOTX$,00045,01,N,0,Z015"};
inline constexpr FieldDescriptor Z016{"FOTX$,00046,01,N,0,Z016"};
inline constexpr FieldDescriptor Z046{"FOTX$,00185,01,N,0,Z046"};
inline constexpr FieldDescriptor Z049{"FOTX$,00001,02,N,1,Z049"};
inline constexpr FieldDescriptor Z050{"FOTX$,00197,01,N,0,Z050"};
inline constexpr FieldDescriptor Z156{"FOTX$,01397,02,A,0,Z156"};
// Z157 is the greatest name, so it must remain the last entry of kAll.
inline constexpr FieldDescriptor Z157{"FOTX$,01399,01,N,0,Z157"};
// clang-format on

// Every constant above, ordered by short name.
inline constexpr FieldDescriptor kAll[] = {
    F001, F020, F039, F044, F161, P001, P002, P003, P004, P005, P006, P009, P010, P011, P013, P017,
    P018, P021, P023, P027, P029, P032, P039, P045, P050, P054, P057, P058, P060, P061, P062, P063,
    P064, P065, P066, P067, P083, P093, P094, P101, P102, P107, P111, P112, P113, P114, P117, P118,
    P124, P138, P152, P157, P158, P160, P173, P176, P177, P178, P179, P182, P187, P188, P196, P198,
    P201, P203, P204, P208, P221, P240, P241, P250, P251, P253, P254, P255, P256, P257, P258, P259,
    P260, P281, P282, P283, P284, P285, P289, P322, P353, P354, P355, P359, P401, P415, P444, P446,
    P447, P467, P559, P575, P620, P724, P757, P766, P768, P795, P821, P850, P851, P866, P921, PA13,
    Q004, Q013, Q014, Q021, Q022, Q039, Q046, Q052, Q053, Q054, Q055, Q056, Q057, Q088, Q089, Q090,
    Q129, Q131, Q132, Q134, Q135, Q137, Q138, Q139, Q162, Q163, Q167, Q173, Q174, Q189, Q204, Q224,
    Q225, Q226, Q227, Q228, Q236, Q252, Q256, Q262, Q277, Q365, Q401, Q648, Q649, Q650, Q651, Q652,
    Q653, Q657, Q665, Q666, Q668, Q741, Q898, Q973, Q978, S004, S080, T001, T002, T003, T004, T006,
    T012, T018, T030, T038, T039, T040, T041, T042, T043, T045, T046, T047, T048, T049, T050, T051,
    T067, T079, T080, T255, T256, T257, T261, T306, T308, T310, T312, T314, T316, T318, T320, T322,
    T428, T463, T531, T532, T533, T534, T535, T536, T537, T538, T587, TA47, TA48, TA49, TA50, TA51,
    TA52, TA53, TA54, TA55, Z001, Z002, Z011, Z012, Z015, Z016, Z046, Z049, Z050, Z156, Z157,
};

// The constant of a short name, or nullptr when the code names no such field.
constexpr const FieldDescriptor* find(std::string_view short_name) {
  // lower_bound returns the first entry whose name is not less than short_name. For "P003" that is
  // P003 itself. For "P007" it is P009, since no P007 exists.
  const auto* it =
      std::lower_bound(std::begin(kAll), std::end(kAll), short_name,
                       [](const FieldDescriptor& d, std::string_view n) { return d.name() < n; });
  // A mismatched name ("P007" landing on P009) or a search past the end ("Z999") gives nullptr.
  // Being constexpr, find can also resolve a literal name during the build.
  return it != std::end(kAll) && it->name() == short_name ? it : nullptr;
}

}  // namespace mbc::MBREPOSITORY
