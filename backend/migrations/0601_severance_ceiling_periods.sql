-- The severance-pay ceilings by half year, each with the circular that set it (engine/src/legaldata/
-- README.md names where each figure was read). They replace the earlier estimated rows; July 2026 keeps
-- the built-in value, still unverified; a half year with no figure (July 2020) is refused by the calculator.
DELETE FROM public.legal_labor_constants WHERE key = 'kidem_tavani_30gun';

INSERT INTO public.legal_labor_constants (year, key, value, valid_from, source) VALUES
  (2019, 'kidem_tavani_30gun', 6017.60, '2019-01-01', 'Hazine ve Maliye Bakanlığı maaş katsayıları genelgesi, 2019 Ocak dönemi'),
  (2019, 'kidem_tavani_30gun', 6379.86, '2019-07-01', 'Hazine ve Maliye Bakanlığı genelgesi 04.07.2019, 27998389-010.06.02-205248'),
  (2020, 'kidem_tavani_30gun', 6730.15, '2020-01-01', 'Hazine ve Maliye Bakanlığı maaş katsayıları genelgesi, 2020 Ocak dönemi'),
  (2021, 'kidem_tavani_30gun', 7638.96, '2021-01-01', 'Hazine ve Maliye Bakanlığı maaş katsayıları genelgesi, 2021 Ocak dönemi'),
  (2021, 'kidem_tavani_30gun', 8284.51, '2021-07-01', 'Hazine ve Maliye Bakanlığı maaş katsayıları genelgesi, 2021 Temmuz dönemi'),
  (2022, 'kidem_tavani_30gun', 10848.59, '2022-01-01', 'Hazine ve Maliye Bakanlığı maaş katsayıları genelgesi, 2022 Ocak dönemi'),
  (2022, 'kidem_tavani_30gun', 15371.40, '2022-07-01', 'Hazine ve Maliye Bakanlığı genelgesi 04.07.2022, 1342135'),
  (2023, 'kidem_tavani_30gun', 19982.83, '2023-01-01', 'Hazine ve Maliye Bakanlığı Mali ve Sosyal Haklar genelgesi, 2023 Ocak dönemi, sıra no 4'),
  (2023, 'kidem_tavani_30gun', 23489.83, '2023-07-01', 'Hazine ve Maliye Bakanlığı Mali ve Sosyal Haklar genelgesi, 2023 Temmuz dönemi'),
  (2024, 'kidem_tavani_30gun', 35058.58, '2024-01-01', 'Hazine ve Maliye Bakanlığı, 2024 Yılı Ocak Ayına Ait Mali ve Sosyal Haklar genelgesi (05.01.2024)'),
  (2024, 'kidem_tavani_30gun', 41828.42, '2024-07-01', 'Hazine ve Maliye Bakanlığı Mali ve Sosyal Haklar genelgesi, 2024 Temmuz dönemi'),
  (2025, 'kidem_tavani_30gun', 46655.43, '2025-01-01', 'Hazine ve Maliye Bakanlığı Mali ve Sosyal Haklar genelgesi (06.01.2025)'),
  (2025, 'kidem_tavani_30gun', 53919.68, '2025-07-01', 'Hazine ve Maliye Bakanlığı, 2025 Yılı Temmuz Ayına Ait Mali ve Sosyal Haklar genelgesi (07.07.2025)'),
  (2026, 'kidem_tavani_30gun', 64948.77, '2026-01-01', 'Hazine ve Maliye Bakanlığı Mali ve Sosyal Haklar genelgesi (06.01.2026, sıra no 1)'),
  (2026, 'kidem_tavani_30gun', 73729.87, '2026-07-01', 'Program içindeki başlangıç değeri (tahmin, doğrulanmadı)');
