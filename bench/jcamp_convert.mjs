// The peer of quorvel-calc --peaks for the JCAMP-DX benchmark: jcampconverter (npm)
// reads the file and every page's points are counted, as a script would use them.
import { readFileSync } from 'node:fs';
import { convert } from 'jcampconverter';

const result = convert(readFileSync(process.argv[2], 'latin1'));
let points = 0;
for (const entry of result.flatten) {
  for (const spectrum of entry.spectra || []) {
    points += spectrum.data.x ? spectrum.data.x.length : 0;
  }
}
console.log(`${result.flatten.length} blocks, ${points} points`);
